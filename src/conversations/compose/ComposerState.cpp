#include "conversations/compose/ComposerState.h"

#include "calls/actions/CallBack.h"
#include "conversations/screen/MessagingAccess.h"
#include "foundation/core/Errors.h"
#include "foundation/core/TextCharacters.h"
#include "messaging/images/MessageImages.h"
#include "messaging/words/MessagingWords.h"

#include <QLocale>

#include <QCoro/QCoroTask>

#include <algorithm>

namespace ostrane {

namespace {

const QString kUnreadable = u"The image couldn’t be read."_qs;

} // namespace

ComposerState::ComposerState(QObject *parent)
    : QObject(parent)
{
}

ComposerState::~ComposerState() = default;

QString ComposerState::withSavedReply(const QString &draft, const QString &body)
{
    QString text = draft;
    if (!text.isEmpty() && !text.endsWith(u' ') && !text.endsWith(u'\n'))
        text += u' ';
    return text + body;
}

void ComposerState::setStore(MessagingStore *store)
{
    if (m_store == store)
        return;
    m_store = store;
    follow();
}

void ComposerState::setSession(QuorvelSession *session)
{
    if (m_session == session)
        return;
    m_session = session;
    follow();
}

void ComposerState::setCalls(MacCallCoordinator *calls)
{
    if (m_calls == calls)
        return;
    m_calls = calls;
    follow();
}

void ComposerState::follow()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_following))
        disconnect(connection);
    m_following.clear();
    if (m_session)
        m_following.append(connect(m_session, &QuorvelSession::userChanged, this, &ComposerState::objectsChanged));
    if (m_calls)
        m_following.append(connect(m_calls, &MacCallCoordinator::readinessChanged, this, &ComposerState::replyChanged));
    if (m_store) {
        m_threadId = threadId();
        m_following.append(connect(m_store, &MessagingStore::threadChanged, this, &ComposerState::threadMaybeChanged));
        for (auto signal : {&MessagingStore::draftsChanged, &MessagingStore::sendingChanged,
                            &MessagingStore::numbersChanged, &MessagingStore::assigneesChanged})
            m_following.append(connect(m_store, signal, this, &ComposerState::replyChanged));
        m_following.append(
            connect(m_store, &MessagingStore::savedRepliesChanged, this, &ComposerState::savedRepliesChanged));
    }
    Q_EMIT objectsChanged();
    Q_EMIT replyChanged();
    Q_EMIT savedRepliesChanged();
}

QString ComposerState::threadId() const
{
    return m_store && m_store->thread() ? m_store->thread()->summary.id : QString();
}

void ComposerState::threadMaybeChanged()
{
    const QString id = threadId();
    if (id != m_threadId && !id.isEmpty()) {
        // Another thread: its own draft shows; the rest of what was written here goes.
        m_threadId = id;
        m_fromID.reset();
        m_note.clear();
        m_writingNote = false;
        setError({});
        Q_EMIT noteChanged();
    }
    Q_EMIT replyChanged();
}

void ComposerState::setError(const QString &error)
{
    if (m_error == error)
        return;
    m_error = error;
    Q_EMIT errorChanged();
}

QString ComposerState::draft() const
{
    return m_store && !m_threadId.isEmpty() ? m_store->draft(m_threadId) : QString();
}

void ComposerState::setDraft(const QString &text)
{
    if (!m_store || m_threadId.isEmpty() || text == draft())
        return;
    m_store->setDraft(m_threadId, text);
    setError({});
}

QVariantList ComposerState::images() const
{
    QVariantList shown;
    if (!m_store || m_threadId.isEmpty())
        return shown;
    for (const MessageImage &image : m_store->imageDraft(m_threadId)) {
        shown.append(QVariantMap{
            {u"id"_qs, image.id.toString(QUuid::WithoutBraces)},
            {u"name"_qs, image.name},
            {u"size"_qs, QLocale::system().formattedDataSize(image.data.size(), 1, QLocale::DataSizeSIFormat)},
        });
    }
    return shown;
}

bool ComposerState::canAttach() const
{
    return m_store && !m_threadId.isEmpty() && m_store->imageDraft(m_threadId).size() < MessageImages::kMaxImages;
}

std::optional<MessagingNumber> ComposerState::sendingNumber() const
{
    if (!m_store || !m_store->thread())
        return std::nullopt;
    const std::optional<QString> wanted = m_fromID ? m_fromID : m_store->thread()->default_from_number_id;
    if (!wanted)
        return std::nullopt;
    for (const MessagingNumber &number : m_store->textingNumbers()) {
        if (number.id == *wanted)
            return number;
    }
    return std::nullopt;
}

bool ComposerState::canSend() const
{
    if (!m_store || m_threadId.isEmpty() || m_store->sending() || !sendingNumber())
        return false;
    return !draft().trimmed().isEmpty() || !m_store->imageDraft(m_threadId).isEmpty();
}

QVariantList ComposerState::fromChoices() const
{
    QVariantList choices;
    if (!m_store)
        return choices;
    for (const MessagingNumber &number : m_store->textingNumbers())
        choices.append(QVariantMap{{u"value"_qs, number.id}, {u"title"_qs, u"From "_qs + number.label()}});
    return choices;
}

QString ComposerState::fromSelection() const
{
    const std::optional<MessagingNumber> number = sendingNumber();
    return number ? number->id : QString();
}

QString ComposerState::fromText() const
{
    if (!m_store || !m_store->thread())
        return {};
    const std::optional<MessagingNumber> number = sendingNumber();
    return MessagingWords::replyFromText(*m_store->thread(), m_store->numbers(),
                                         number ? std::optional<QString>(number->id) : std::nullopt)
        .text.value_or(QString());
}

bool ComposerState::fromWarning() const
{
    if (!m_store || !m_store->thread())
        return false;
    const std::optional<MessagingNumber> number = sendingNumber();
    return MessagingWords::replyFromText(*m_store->thread(), m_store->numbers(),
                                         number ? std::optional<QString>(number->id) : std::nullopt)
        .mustChoose;
}

QString ComposerState::hint() const
{
    QStringList parts{u"Ctrl+Return sends."_qs};
    if (!m_store || !m_store->thread())
        return parts.constFirst();
    const ThreadSummary &summary = m_store->thread()->summary;
    const std::optional<QString> me = m_store->myUserID();
    const bool assignable = me
        && std::any_of(m_store->assignees().cbegin(), m_store->assignees().cend(),
                       [&me](const MessagingPerson &person) { return person.id == *me; });
    if (assignable && !summary.assignee)
        parts.append(u"Sending assigns it to you."_qs);
    if (summary.status == u"done")
        parts.append(u"Sending reopens this thread."_qs);
    return parts.join(u' ');
}

QString ComposerState::fieldLabel() const
{
    return m_store && m_store->thread() ? u"Message to "_qs + m_store->thread()->summary.title() : QString();
}

QString ComposerState::blockedText() const
{
    if (!m_store || !m_store->thread() || !m_store->thread()->reply_blocked)
        return {};
    return MessagingWords::replyBlockedText(*m_store->thread()->reply_blocked);
}

bool ComposerState::showsBlockedCall() const
{
    if (!m_store || !m_store->thread() || !m_store->thread()->reply_blocked)
        return false;
    return MessagingWords::offersCall(*m_store->thread()->reply_blocked) && m_store->thread()->summary.customerNumber()
        && m_calls && m_calls->unavailableReason().kind == CallingReadiness::Kind::ready;
}

bool ComposerState::showsModePicker() const
{
    return MessagingAccess::canChoose(m_session ? m_session->user() : std::nullopt);
}

void ComposerState::setWritingNote(bool writingNote)
{
    if (m_writingNote == writingNote)
        return;
    m_writingNote = writingNote;
    Q_EMIT noteChanged();
}

void ComposerState::setNote(const QString &note)
{
    if (m_note == note)
        return;
    m_note = note;
    Q_EMIT noteChanged();
}

bool ComposerState::noteTooLong() const
{
    return graphemes(trimmedNote()).size() > kMaxNoteCharacters;
}

bool ComposerState::canAddNote() const
{
    return !m_addingNote && !trimmedNote().isEmpty() && !noteTooLong();
}

QVariantList ComposerState::savedReplies() const
{
    QVariantList replies;
    if (!m_store)
        return replies;
    for (const SavedReply &reply : m_store->savedReplies())
        replies.append(QVariantMap{{u"id"_qs, reply.id}, {u"name"_qs, reply.name}});
    return replies;
}

void ComposerState::send()
{
    if (!canSend())
        return;
    const QString thread = m_threadId;
    const QString key = m_store->replyKey(thread);
    setError({});
    QCoro::connect(
        [](QCoro::Task<> work) -> QCoro::Task<std::optional<QString>> {
            try {
                co_await std::move(work);
            } catch (...) {
                co_return MessagingWords::sendFailureText(std::current_exception()).value_or(QString());
            }
            co_return std::nullopt;
        }(m_store->sendReply(draft(), m_store->imageDraft(thread), sendingNumber()->id, key)),
        this,
        [this](const std::optional<QString> &failure) {
            if (failure && !failure->isEmpty())
                setError(*failure);
        });
}

void ComposerState::addNote()
{
    if (!m_store || !canAddNote())
        return;
    m_addingNote = true;
    setError({});
    Q_EMIT noteChanged();
    QCoro::connect(
        [](QCoro::Task<> work) -> QCoro::Task<bool> {
            try {
                co_await std::move(work);
                co_return true;
            } catch (...) {
                co_return false;
            }
        }(m_store->addNote(trimmedNote())),
        this,
        [this](bool added) {
            m_addingNote = false;
            if (added)
                m_note.clear();
            else
                setError(u"The note wasn’t added. Try again."_qs);
            Q_EMIT noteChanged();
        });
}

void ComposerState::attach(const QList<QUrl> &files)
{
    if (!m_store || m_threadId.isEmpty() || files.isEmpty())
        return;
    QList<MessageImage> added;
    try {
        for (const QUrl &file : files) {
            try {
                added.append(MessageImages::read(file.toLocalFile()));
            } catch (const ValidationError &error) {
                if (error.description() != kUnreadable)
                    throw;
            }
        }
        m_store->setImageDraft(m_threadId, MessageImages::attach(m_store->imageDraft(m_threadId), added));
        setError({});
    } catch (const ValidationError &error) {
        setError(error.description());
    }
}

void ComposerState::removeImage(const QString &imageId)
{
    if (!m_store || m_threadId.isEmpty())
        return;
    QList<MessageImage> images = m_store->imageDraft(m_threadId);
    const QUuid id(imageId);
    images.removeIf([&id](const MessageImage &image) { return image.id == id; });
    m_store->setImageDraft(m_threadId, images);
}

void ComposerState::insertSavedReply(const QString &replyId)
{
    if (!m_store)
        return;
    for (const SavedReply &reply : m_store->savedReplies()) {
        if (reply.id == replyId) {
            setDraft(withSavedReply(draft(), reply.body));
            return;
        }
    }
}

void ComposerState::chooseFrom(const QString &numberId)
{
    if (m_fromID == numberId)
        return;
    m_fromID = numberId;
    if (m_store && !m_threadId.isEmpty())
        m_store->dropReplyKey(m_threadId);
    Q_EMIT replyChanged();
}

void ComposerState::callCustomer()
{
    if (!m_store || !m_store->thread())
        return;
    const ThreadSummary &summary = m_store->thread()->summary;
    if (const std::optional<QString> number = summary.customerNumber())
        callBack(m_calls, *number, summary.title());
}

void ComposerState::loadSavedReplies()
{
    if (m_store)
        QCoro::connect(m_store->loadSavedReplies(), this, [] {});
}

} // namespace ostrane
