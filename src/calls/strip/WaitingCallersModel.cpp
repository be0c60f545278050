/*
 * Lists the callers waiting to be called back, and lets a row be marked handled or called. The
 * rows are a copy of what the store reports: its signals lead to `follow()`, which fetches the
 * callers anew, and `data()` works out the texts from that copy when asked. Marking a row doesn't
 * remove it here; the work goes to the store in a detached coroutine that tells the outcome by
 * toast, and the rows are read again on the store's signals.
 */
#include "calls/strip/WaitingCallersModel.h"

#include "coordinator/CallBack.h"
#include "dialer/entries/CallerNames.h"
#include "foundation/core/Detach.h"
#include "foundation/core/Follow.h"
#include "foundation/core/TextCharacters.h"
#include "foundation/core/UserText.h"
#include "foundation/phone/PhoneNumbers.h"
#include "foundation/session/QuorvelSession.h"
#include "history/days/LocalizedDates.h"
#include "history/store/CallHistoryStore.h"
#include "ui/toasts/MacToasts.h"

#include <QCoreApplication>
#include <QLocale>

#include <QCoro/QCoroTask>

namespace ostrane {

namespace {

/// The strip's toasts for one mark: confirm with an undo, or say why not. Held by the
/// application, so the toast's undo still works after the strip's row went.
QCoro::Task<> markAndTell(QPointer<CallHistoryStore> store, QPointer<QuorvelSession> session,
                          QPointer<MacToasts> toasts, QList<RecentCall> calls, QString label)
{
    try {
        if (!store)
            co_return;
        co_await store->markHandled(calls, session);
    } catch (...) {
        // A failure for which `userText()` has no text ends silently. The toasts are tested after
        // the wait, as they may have been destroyed meanwhile.
        if (const auto text = userText(std::current_exception()); text && toasts)
            toasts->show(*text, true, MacToasts::UndoAction{});
        co_return;
    }
    // The mark is already made at this point; without toasts just the confirmation and its undo
    // are left out.
    if (!toasts)
        co_return;
    toasts->show(label + u" marked handled."_qs, false, [store, session, toasts, calls]() -> QCoro::Task<> {
        try {
            if (store)
                co_await store->unmarkHandled(calls, session);
        } catch (...) {
            if (const auto text = userText(std::current_exception()); text && toasts)
                toasts->show(*text, true, MacToasts::UndoAction{});
        }
    });
}

} // namespace

WaitingCallersModel::WaitingCallersModel(QObject *parent)
    : KeyedListModel(parent)
{
}

WaitingCallersModel::~WaitingCallersModel() = default;

void WaitingCallersModel::setStore(CallHistoryStore *store)
{
    // The qualified name is needed because the member `follow()` hides the free function. Changed
    // options go to `reread()` instead, since they can alter a row's text while its caller stays
    // the same.
    if (ostrane::follow(m_store, store, this, &WaitingCallersModel::follow, &CallHistoryStore::callsChanged,
                        &CallHistoryStore::handledChanged)
        && store)
        connect(store, &CallHistoryStore::optionsChanged, this, &WaitingCallersModel::reread);
    follow();
}

void WaitingCallersModel::setSession(QuorvelSession *session)
{
    m_session = session;
}

void WaitingCallersModel::setToasts(MacToasts *toasts)
{
    m_toasts = toasts;
}

void WaitingCallersModel::follow()
{
    // Without a store the new list is empty, which clears the rows. The number serves as the key
    // of a row.
    QList<WaitingCaller> callers = m_store ? m_store->waitingCallers(shownCallers) : QList<WaitingCaller>{};
    replaceRows(m_callers, std::move(callers),
                [](const WaitingCaller &caller) -> const QString & { return caller.number; });
}

void WaitingCallersModel::reread()
{
    follow();
    // The missed text depends on the store's zone, which is no part of a caller, so it is
    // announced separately. With three callers the signal spans rows 0 to 2; with none the last
    // row would be -1, hence the test.
    if (!m_callers.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_callers.size()) - 1), {MissedRole});
}

int WaitingCallersModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_callers.size());
}

QString WaitingCallersModel::label(const WaitingCaller &caller)
{
    // The first call whose name has a letter decides the label, so a name of digits alone, such as
    // "555 0100", is passed over and the formatted number is used if no call has better.
    for (const RecentCall &call : caller.calls) {
        if (hasLetter(call.name))
            return Dialer::callerLabel(call);
    }
    return formatPhoneNumber(caller.number);
}

QString WaitingCallersModel::missedTimeText(const QDateTime &at, const QTimeZone &zone, const QDateTime &now)
{
    const QString time = LocalizedDates::timeOfDay(at, zone);
    if (at.toLocalTime().date() == now.toLocalTime().date())
        return u"today at "_qs + time;
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // The fixed locale keeps the day name in English, like the words around it, whatever the
    // desktop's language.
    return english.dayName(at.toTimeZone(zone).date().dayOfWeek()) + u" at "_qs + time;
}

QVariant WaitingCallersModel::data(const QModelIndex &index, int role) const
{
    // Guarantees a row within `m_callers` for the lookup below.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const WaitingCaller &caller = m_callers[index.row()];
    switch (role) {
    case NumberRole:
        return caller.number;
    case Qt::DisplayRole:
    case LabelRole:
        return label(caller);
    case MissedRole: {
        // Relies on the calls being ordered newest first. A caller without calls, or whose first
        // call has no time, gets an empty text.
        const auto &newest = caller.calls.isEmpty() ? std::nullopt : caller.calls.constFirst().at;
        if (!newest)
            return QString();
        return u"Missed "_qs + missedTimeText(*newest, m_store ? m_store->zone() : QTimeZone::systemTimeZone());
    }
    case CallBackTitleRole:
        return u"Call back "_qs + label(caller);
    default:
        return {};
    }
}

QHash<int, QByteArray> WaitingCallersModel::roleNames() const
{
    return {{NumberRole, "number"}, {LabelRole, "label"}, {MissedRole, "missed"}, {CallBackTitleRole, "callBackTitle"}};
}

void WaitingCallersModel::markHandled(int row)
{
    if (row < 0 || row >= m_callers.size())
        return;
    const WaitingCaller &caller = m_callers[row];
    // The coroutine takes its arguments by value, so it keeps its own calls and label even when
    // the rows are replaced while it waits; `caller` is just a reference into them.
    detach(markAndTell(m_store, m_session, m_toasts, caller.calls, label(caller)));
}

void WaitingCallersModel::callBack(int row, MacCallCoordinator *coordinator)
{
    if (row < 0 || row >= m_callers.size())
        return;
    ostrane::callBack(coordinator, m_callers[row].number, label(m_callers[row]));
}

} // namespace ostrane
