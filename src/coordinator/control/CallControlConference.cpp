// Call control: conference calls, merges and their watchdog, room rosters and their actions.

#include "coordinator/control/CallControl.h"

#include "calling/conference/ConferenceRoom.h"
#include "calling/endpoint/CallRequestBodies.h"
#include "calling/endpoint/MobileCall.h"
#include "calling/model/CallList.h"
#include "calling/timing/ScheduledWait.h"
#include "calling/timing/SyncScheduler.h"
#include "coordinator/CallControlWords.h"
#include "coordinator/ConnectionRules.h"
#include "coordinator/control/ControlRules.h"
#include "foundation/core/Detach.h"
#include "foundation/core/PathSegment.h"
#include "foundation/json/UuidCodec.h"

namespace ostrane::coordinator {

// Joins live calls into conference rooms and keeps, by call id, the room of each host in m_rooms
// and the last roster read in m_roomViews. A merge picks a host, then runs conference for one call
// at a time; conference marks the merge, posts it, stores the room from the answer and reads the
// roster. A watchdog started with the mark fails a merge whose entry is still in m_transfers when
// its wait ends. Room and member actions share roomAction, which reads the roster again
// afterwards. Code that resumes after an await first tests a QPointer, because the object may be
// gone by then.
QList<CallEntry> CallControl::mergeCandidates(const QString &callId) const
{
    QList<CallEntry> candidates;
    for (const CallEntry &entry : m_context->calls()) {
        // An active call that already carries a transfer is left out, so a call being handed off
        // is not also pulled into a merge.
        const auto *active = entry.state.as<CallState::Active>();
        if (entry.id != callId && active && !active->transfer)
            candidates.append(entry);
    }
    return candidates;
}

// Merges callId with its candidates around one host. With callId A and candidates B and C, where
// only C has a room, C becomes host and the loop sends A into C, then B into C. If neither B nor C
// has a room, A is the host and B and C are sent into it.
QCoro::Task<> CallControl::merge(QString callId)
{
    QStringList others;
    for (const CallEntry &entry : mergeCandidates(callId))
        others.append(entry.id);
    if (others.isEmpty())
        co_return;
    QString host = callId;
    for (const QString &other : std::as_const(others)) {
        if (m_rooms.contains(other)) {
            host = other;
            break;
        }
    }
    QPointer self(this);
    const QStringList all = QStringList{callId} + others;
    // The merges run one after another, so the room from the first answer is stored before the
    // next request goes out. A failed request is handled inside conference and does not stop the
    // remaining ones.
    for (const QString &id : all) {
        if (id == host)
            continue;
        const std::optional<QString> noRoom;
        co_await conference(host, id, noRoom);
        if (!self)
            co_return;
    }
}

// Posts a conference request on the host call. With mergeId it joins that call to the host and
// tracks it as a merge; without it there is no mark and no watchdog, so the two cases also report
// failures differently.
QCoro::Task<> CallControl::conference(QString hostId, std::optional<QString> mergeId, std::optional<QString> roomId)
{
    const std::shared_ptr<LiveCall> host = liveCall(hostId);
    if (!host)
        co_return;
    const std::optional<QUuid> mergeUuid = mergeId ? ConnectionRules::callUuid(*mergeId) : std::nullopt;
    if (mergeId) {
        // A merge call that is no call id cannot be named to the server.
        if (!mergeUuid)
            co_return;
        // The id is rewritten in the text form of its UUID, so the m_transfers key, the call
        // events and the later liveCall lookup all use the same spelling.
        mergeId = json::uuidText(*mergeUuid);
        // The mark and its watchdog exist before the request is sent, so a merge whose answer is
        // never conclusive still comes to an end.
        beginMerge(*mergeId, host->id);
    }

    const QString path = QStringLiteral("calls/") + host->id + QStringLiteral("/conference");
    const QString method = QStringLiteral("POST");
    const std::optional<JSONObject> body = CallRequestBodies::conference(mergeUuid, roomId);
    QPointer self(this);
    std::exception_ptr failure;
    try {
        const MobileCall answer = co_await host->client.fetch<MobileCall>(path, method, body);
        // A host that ended while the request was out must not get a room entry.
        if (!self || !m_context->isLive(host))
            co_return;
        if (answer.conference_id) {
            auto rooms = m_rooms;
            rooms.insert(host->id, *answer.conference_id);
            setRooms(std::move(rooms));
        }
        if (mergeId) {
            // The answer describes the host, so the merged call is read separately. If the server
            // already has it ending or ended, it is ended here as well. It is tested for being
            // live once more because it may have ended during the read.
            if (const std::shared_ptr<LiveCall> merged = liveCall(*mergeId)) {
                const QString mergedPath = QStringLiteral("calls/") + merged->id;
                const QString get = QStringLiteral("GET");
                try {
                    const std::optional<MobileCall> record =
                        co_await merged->client.fetch<std::optional<MobileCall>>(mergedPath, get);
                    if (!self)
                        co_return;
                    if (record
                        && (record->status == MobileCallStatus::ending || record->status == MobileCallStatus::ended)
                        && m_context->isLive(merged))
                        m_context->endCall(merged->id, CallState::EndedBy::them);
                } catch (...) {
                    // The merge completes through the call's end or its watchdog.
                }
                if (!self)
                    co_return;
            }
        }
        co_await refreshRoom(host->id);
        co_return;
    } catch (...) {
        // C++ does not allow co_await inside a catch handler, so the exception is kept and dealt
        // with below, where readHostRoom can be awaited.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (!mergeId) {
        showToast(ControlRules::shortMessageOr(failure, CallControlWords::conferenceFailed()), true);
        co_return;
    }
    // Only a definite failure takes the merge back. After an uncertain one the server may still
    // have joined the calls, so the entry stays and the watchdog decides.
    if (ControlRules::isDefinite(failure)) {
        mergeFailed(*mergeId);
        showToast(ControlRules::shortMessageOr(failure, CallControlWords::conferenceFailed()), true);
    }
    // A failed request can still leave the host in a room, so its own record is asked for one when
    // none is known.
    if (!m_rooms.contains(host->id))
        co_await readHostRoom(host);
}

// Takes the room id from the host's call record and stores it, without loading the roster. A
// missing record, a record without a room or a host no longer live leaves m_rooms as it was.
QCoro::Task<> CallControl::readHostRoom(std::shared_ptr<LiveCall> host)
{
    const QString path = QStringLiteral("calls/") + host->id;
    const QString get = QStringLiteral("GET");
    QPointer self(this);
    try {
        const std::optional<MobileCall> record = co_await host->client.fetch<std::optional<MobileCall>>(path, get);
        if (!self || !record || !record->conference_id || !m_context->isLive(host))
            co_return;
        auto rooms = m_rooms;
        rooms.insert(host->id, *record->conference_id);
        setRooms(std::move(rooms));
    } catch (...) {
        // Without the room the roster simply stays unknown.
    }
}

void CallControl::beginMerge(const QString &mergeId, const QString &hostId)
{
    m_context->recordCallEvent(CallEvent::transferStarted(mergeId, true, false));
    const CancellationToken timer;
    auto transfers = m_transfers;
    // The insert below replaces an earlier entry for the same call. Its timer is cancelled first,
    // because the old watchdog looks up only the id and would otherwise find the new entry and
    // fail it too early.
    if (const auto previous = transfers.constFind(mergeId); previous != transfers.cend())
        previous->timer.cancel();
    transfers.insert(mergeId, Transfer{std::nullopt, {mergeId}, timer, hostId, std::nullopt});
    setTransfers(std::move(transfers));
    detach(watchMerge(QPointer(this), mergeId, timer));
}

// Runs detached and may outlive the object, which is why it receives a QPointer. It ends silently
// if the object is gone, the token was cancelled or the entry has left m_transfers; otherwise the
// merge counts as failed.
QCoro::Task<> CallControl::watchMerge(QPointer<CallControl> self, QString mergeId, CancellationToken timer)
{
    if (!self)
        co_return;
    ScheduledWait wait(self->m_context->scheduler(), ControlRules::handoffWatch, timer);
    co_await wait;
    if (!self || timer.isCancelled() || !self->m_transfers.contains(mergeId))
        co_return;
    self->mergeFailed(mergeId);
    self->showToast(CallControlWords::mergeFailed(), true);
}

// Removes the entry and cancels its timer in one step, so the watchdog cannot report the same
// merge again. The failure event is recorded even when no entry is left.
void CallControl::mergeFailed(const QString &mergeId)
{
    if (m_transfers.contains(mergeId)) {
        auto transfers = m_transfers;
        transfers.take(mergeId).timer.cancel();
        setTransfers(std::move(transfers));
    }
    m_context->recordCallEvent(CallEvent::transferFailed(mergeId, false));
}

// Reads the roster of the call's room. A failed or empty read keeps the last roster, while a room
// that is no longer live drops both the room and its roster, so later room actions on this call do
// nothing.
QCoro::Task<> CallControl::refreshRoom(QString callId)
{
    const std::shared_ptr<LiveCall> call = liveCall(callId);
    if (!call || !m_rooms.contains(call->id))
        co_return;
    const QString id = call->id;
    const QString path = QStringLiteral("conferences/") + pathSegment(m_rooms.value(id));
    const QString get = QStringLiteral("GET");
    QPointer self(this);
    std::optional<ConferenceRoom> room;
    try {
        room = co_await call->client.fetch<std::optional<ConferenceRoom>>(path, get);
    } catch (...) {
        co_return;
    }
    if (!self || !room || !m_context->lives().contains(id))
        co_return;
    if (room->live) {
        auto views = m_roomViews;
        views.insert(id, *room);
        setRoomViews(std::move(views));
        co_return;
    }
    auto rooms = m_rooms;
    rooms.remove(id);
    setRooms(std::move(rooms));
    auto views = m_roomViews;
    views.remove(id);
    setRoomViews(std::move(views));
}

QCoro::Task<> CallControl::conferenceAction(QString callId, QString action)
{
    // The path is built from a function because the room id is looked up only in roomAction. The
    // action is captured by value.
    const auto path = [action](const QString &room) {
        return QStringLiteral("conferences/") + pathSegment(room) + u'/' + pathSegment(action);
    };
    co_await roomAction(std::move(callId), path, std::nullopt);
}

QCoro::Task<> CallControl::memberAction(QString callId, ConferenceMember member, QString action)
{
    const auto path = [id = member.id, action](const QString &room) {
        return CallRequestBodies::conferenceMemberPath(room, id, action);
    };
    std::optional<QString> removed;
    // Only a kick has a success message; other member actions show a toast only when they fail.
    if (action == u"kick")
        removed = CallControlWords::memberRemoved(member.displayName());
    co_await roomAction(std::move(callId), path, std::move(removed));
}

// Posts to the path made from the call's current room and does nothing if the call has no room.
// The roster is read again after success and after failure, since either way the one on hand may
// be out of date.
QCoro::Task<> CallControl::roomAction(QString callId, std::function<QString(const QString &room)> path,
                                      std::optional<QString> done)
{
    const std::shared_ptr<LiveCall> call = liveCall(callId);
    if (!call || !m_rooms.contains(call->id))
        co_return;
    QPointer self(this);
    std::exception_ptr failure;
    try {
        APIRequest sent{.path = path(m_rooms.value(call->id)), .method = QStringLiteral("POST")};
        co_await call->client.request(std::move(sent));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure)
        showToast(ControlRules::shortMessageOr(failure, CallControlWords::actionFailed()), true);
    else if (done)
        showToast(*done, false);
    co_await refreshRoom(call->id);
}

// Resumes the call if it is held, then reads its roster. A call that is not held goes straight to
// the roster read.
QCoro::Task<> CallControl::resumeHeld(QString callId)
{
    QPointer self(this);
    const std::optional<CallEntry> entry = CallList::find(m_context->calls(), callId);
    if (entry && entry->isHeld()) {
        co_await m_context->resume(callId);
        if (!self)
            co_return;
    }
    co_await refreshRoom(callId);
}

} // namespace ostrane::coordinator
