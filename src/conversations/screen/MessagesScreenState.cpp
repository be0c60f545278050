/*
 * Ties the Messages screen to a session, a shell and a store that may be set in any order and
 * replaced later. Each setter that gets a new object ends in follow, which drops the old
 * connections, makes new ones and tells the view to read its properties again. Store signals then
 * reload the threads or refresh the chips and the number picker. The m_started flag decides
 * whether the store is marked as showing and whether thread requests open.
 */
#include "conversations/screen/MessagesScreenState.h"

#include "conversations/screen/MessagingAccess.h"
#include "foundation/core/Detach.h"
#include "foundation/json/JsonCodec.h"

#include <QCoro/QCoroTask>

namespace ostrane {

namespace {

// The JSON form of a view serves as its value in the chips, and chooseView decodes that same form
// back.
QString viewText(MessagingView view)
{
    return json::encode(view).toString();
}

} // namespace

MessagesScreenState::MessagesScreenState(QObject *parent)
    : QObject(parent)
{
}

MessagesScreenState::~MessagesScreenState()
{
    // A screen destroyed without a stop would otherwise leave the store's showing flag raised.
    stop();
}

void MessagesScreenState::setSession(QuorvelSession *session)
{
    if (m_session == session)
        return;
    m_session = session;
    follow();
}

void MessagesScreenState::setShell(MacShell *shell)
{
    if (m_shell == shell)
        return;
    m_shell = shell;
    follow();
}

void MessagesScreenState::setStore(MessagingStore *store)
{
    if (m_store == store)
        return;
    // The flag moves with the screen: it is lowered on the old store while m_store still points
    // there, then raised on the new one.
    if (m_store && m_started)
        m_store->setShowing(false);
    m_store = store;
    if (m_store && m_started)
        m_store->setShowing(true);
    follow();
}

void MessagesScreenState::follow()
{
    // This runs again after each change of object, so connections left from the last run would
    // make one signal act twice.
    for (const QMetaObject::Connection &connection : std::as_const(m_following))
        disconnect(connection);
    m_following.clear();
    if (m_session)
        m_following.append(
            connect(m_session, &QuorvelSession::userChanged, this, &MessagesScreenState::objectsChanged));
    if (m_shell)
        m_following.append(
            connect(m_shell, &MacShell::threadRequestChanged, this, &MessagesScreenState::openRequested));
    if (m_store) {
        // The search in effect now becomes the baseline, so searchChanged reloads only when the
        // search differs from it.
        m_search = m_store->effectiveSearch();
        const auto reload = [this] { detach(m_store->loadThreads()); };
        m_following.append(connect(m_store, &MessagingStore::viewChanged, this, reload));
        m_following.append(connect(m_store, &MessagingStore::numberIDChanged, this, reload));
        m_following.append(connect(m_store, &MessagingStore::searchChanged, this, &MessagesScreenState::searchChanged));
        for (auto signal : {&MessagingStore::countsChanged, &MessagingStore::viewChanged,
                            &MessagingStore::numberIDChanged, &MessagingStore::searchChanged})
            m_following.append(connect(m_store, signal, this, &MessagesScreenState::listChanged));
        m_following.append(
            connect(m_store, &MessagingStore::numbersChanged, this, &MessagesScreenState::numbersChanged));
    }
    Q_EMIT objectsChanged();
    Q_EMIT listChanged();
    Q_EMIT numbersChanged();
}

void MessagesScreenState::searchChanged()
{
    // Typing that leaves the effective search as it was reloads nothing.
    std::optional<QString> search = m_store->effectiveSearch();
    if (search == m_search)
        return;
    m_search = std::move(search);
    detach(m_store->loadThreads());
}

bool MessagesScreenState::available() const
{
    return MessagingAccess::available(m_session ? m_session->user() : std::nullopt);
}

QString MessagesScreenState::offLine() const
{
    QString partner = u"support"_qs;
    if (m_session) {
        if (const auto &user = m_session->user())
            partner = user->partner.name;
    }
    return u"Messages is for businesses with texting on their numbers. Ask "_qs + partner + u" about it."_qs;
}

QVariantList MessagesScreenState::chips() const
{
    const std::optional<ThreadCounts> counts = m_store ? m_store->counts() : std::nullopt;
    // The count argument picks a field of ThreadCounts, or none for "Done". A number is shown only
    // above zero: 3 gives "3", while 0 or missing counts give an empty text.
    const auto chip = [&counts](MessagingView view, const QString &label, qint64 ThreadCounts::*count) {
        QString shown;
        if (counts && count && (*counts).*count > 0)
            shown = QString::number((*counts).*count);
        return QVariantMap{{u"value"_qs, viewText(view)}, {u"label"_qs, label}, {u"count"_qs, shown}};
    };
    return {
        chip(MessagingView::unassigned, u"Unassigned"_qs, &ThreadCounts::unassigned),
        chip(MessagingView::mine, u"Mine"_qs, &ThreadCounts::mine),
        chip(MessagingView::open, u"All open"_qs, &ThreadCounts::open),
        chip(MessagingView::done, u"Done"_qs, nullptr),
    };
}

QString MessagesScreenState::viewName() const
{
    return m_store ? viewText(m_store->view()) : QString();
}

QVariantList MessagesScreenState::numberChoices() const
{
    // The empty value stands for no number filter; chooseNumber turns it into an empty optional.
    QVariantList choices{QVariantMap{{u"value"_qs, QString()}, {u"title"_qs, u"All numbers"_qs}}};
    if (m_store) {
        for (const MessagingNumber &number : m_store->numbers())
            choices.append(QVariantMap{{u"value"_qs, number.id}, {u"title"_qs, number.label()}});
    }
    return choices;
}

void MessagesScreenState::start()
{
    m_started = true;
    if (m_store)
        m_store->setShowing(true);
    // A request made before the screen was up was passed over by openRequested, so it is picked up
    // now.
    openRequested();
}

void MessagesScreenState::stop()
{
    // The check on m_started makes a second stop, such as the destructor's, leave the store alone.
    if (m_started && m_store)
        m_store->setShowing(false);
    m_started = false;
}

void MessagesScreenState::openRequested()
{
    // The request is read but not cleared here, so a later start opens whichever one the shell
    // then holds.
    if (!m_started || !m_store || !m_shell || !m_shell->threadRequest())
        return;
    detach(m_store->openThread(m_shell->threadRequest()->id));
}

void MessagesScreenState::chooseView(const QString &view)
{
    if (!m_store)
        return;
    try {
        // A text that names no view throws before setView is called, so the current view stays.
        m_store->setView(json::decode<MessagingView>(QJsonValue(view)));
    } catch (const DecodeError &) {
        // Only the chips' own values come here.
    }
}

void MessagesScreenState::chooseNumber(const QString &numberId)
{
    if (m_store)
        m_store->setNumberID(numberId.isEmpty() ? std::nullopt : std::optional<QString>(numberId));
}

void MessagesScreenState::compose()
{
    if (m_shell)
        m_shell->setComposing(true);
}

} // namespace ostrane
