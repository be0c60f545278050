// Call control: the part's state, its writers, the coordinator's hooks and shared helpers.

#include "coordinator/control/CallControl.h"

#include "calling/conference/ConferenceRoom.h"
#include "coordinator/CallControlWords.h"
#include "coordinator/ConnectionRules.h"
#include "foundation/core/AssignIfChanged.h"
#include "foundation/core/Detach.h"
#include "foundation/json/UuidCodec.h"
#include "foundation/session/QuorvelSession.h"
#include "ui/toasts/MacToasts.h"

namespace ostrane::coordinator {

namespace {

} // namespace

// Keeps the state of call control in maps keyed by call, and clears it as calls end and leave the
// list. The coordinator drives this through callConnected, callEnded and callDismissed. callEnded
// drops the recording state and settles hand-offs, while rooms, park texts and listen sessions
// stay until callDismissed. Most writers take a whole new map, so callers edit a copy and hand it
// over; the change functions edit in place between two signals. The object owns its context.
CallControl::CallControl(std::unique_ptr<ControlContext> context, QObject *parent)
    : QObject(parent)
    , m_context(std::move(context))
{
}

// ---- writers ----------------------------------------------------------------------------

void CallControl::setTransfers(QHash<QString, Transfer> transfers)
{
    // Announces on each call, without comparing the old and new maps.
    m_transfers = std::move(transfers);
    Q_EMIT transfersChanged();
}

void CallControl::setParked(QHash<QString, QString> parked)
{
    storeAndAnnounce(this, m_parked, std::move(parked), &CallControl::parkedChanged, false);
}

void CallControl::setRecordings(QHash<QString, Recording> recordings)
{
    storeAndAnnounce(this, m_recordings, std::move(recordings), &CallControl::recordingsChanged, false);
}

void CallControl::changeRecordings(const std::function<void(QHash<QString, Recording> &)> &change)
{
    // The two signals bracket an edit in place, so listeners can act while the old content is
    // still there. Both are sent even if change alters nothing.
    Q_EMIT recordingsAboutToChange();
    change(m_recordings);
    Q_EMIT recordingsChanged();
}

void CallControl::setRecordingReads(QHash<QString, CancellationToken> reads)
{
    m_recordingReads = std::move(reads);
    Q_EMIT recordingReadsChanged();
}

void CallControl::setRecordingOut(QSet<QString> out)
{
    storeAndAnnounce(this, m_recordingOut, std::move(out), &CallControl::recordingOutChanged, true);
}

void CallControl::setRooms(QHash<QString, QString> rooms)
{
    storeAndAnnounce(this, m_rooms, std::move(rooms), &CallControl::roomsChanged, false);
}

void CallControl::setRoomViews(QHash<QString, ConferenceRoom> views)
{
    storeAndAnnounce(this, m_roomViews, std::move(views), &CallControl::roomViewsChanged, false);
}

void CallControl::setListens(QHash<QString, Listening> listens)
{
    storeAndAnnounce(this, m_listens, std::move(listens), &CallControl::listensChanged, false);
}

void CallControl::changeListens(const std::function<void(QHash<QString, Listening> &)> &change)
{
    Q_EMIT listensAboutToChange();
    change(m_listens);
    Q_EMIT listensChanged();
}

// ---- hooks of the coordinator -------------------------------------------------------------

void CallControl::callConnected(const QString &callId)
{
    startRecordingPoll(callId);
    const auto listening = m_listens.constFind(callId);
    // A listen mode chosen before the call was active is applied now; without one, nothing is
    // sent.
    if (listening != m_listens.cend() && listening->pending) {
        detach(applyPendingListenMode(QPointer(this), callId, *listening->pending));
    }
}

bool CallControl::isHandedOff(const QString &callId) const
{
    // Any leg counts, not just the call the transfer is stored under: with legs A and B, both ids
    // give true.
    return std::any_of(m_transfers.cbegin(), m_transfers.cend(),
                       [&](const Transfer &transfer) { return transfer.legs.contains(callId); });
}

void CallControl::callEnded(const QString &callId, bool byThem)
{
    if (m_recordingReads.contains(callId)) {
        auto reads = m_recordingReads;
        // Cancelled before the token is dropped, so that the running reads learn of the end.
        reads.take(callId).cancel();
        setRecordingReads(std::move(reads));
    }
    if (m_recordings.contains(callId)) {
        auto recordings = m_recordings;
        recordings.remove(callId);
        setRecordings(std::move(recordings));
    }
    // Must be worked out before settleHandoffs takes the call out of the legs.
    const bool transferred = byThem && isHandedOff(callId);
    if (transferred) {
        // The park text is copied out of the call's own transfer now, because settleHandoffs may
        // erase that transfer.
        if (const auto own = m_transfers.constFind(callId); own != m_transfers.cend() && own->parked) {
            auto parked = m_parked;
            parked.insert(callId, *own->parked);
            setParked(std::move(parked));
        }
    }
    settleHandoffs(callId, transferred);
}

// Takes the ended call out of each transfer that holds it. With legs A and B both ending as
// transferred, A's end leaves B waiting; B's end empties the set, shows the toast, queues the
// resume and erases the transfer. If a leg ends in another way, the transfer is erased at once,
// with neither toast nor resume.
void CallControl::settleHandoffs(const QString &callId, bool transferred)
{
    auto transfers = m_transfers;
    bool changed = false;
    QStringList resumeInto;
    for (auto it = transfers.begin(); it != transfers.end();) {
        if (!it->legs.contains(callId)) {
            ++it;
            continue;
        }
        changed = true;
        it->legs.remove(callId);
        if (transferred && !it->legs.isEmpty()) {
            ++it;
            continue;
        }
        if (transferred) {
            if (it->said)
                showToast(*it->said, false);
            if (it->into)
                resumeInto.append(*it->into);
        }
        // Stops the watchdog, which would otherwise run on for a hand-off that is already settled.
        it->timer.cancel();
        // erase returns the next element, which is why the loop header does not advance the
        // iterator.
        it = transfers.erase(it);
    }
    // The new map is stored before any call is resumed, so resumeHeld does not meet the settled
    // transfers.
    if (changed)
        setTransfers(std::move(transfers));
    for (const QString &into : std::as_const(resumeInto))
        detach(resumeHeld(into));
}

void CallControl::callDismissed(const QString &callId)
{
    // Takes each map by value, whatever its type, so the members change only through their setters
    // and the signals are not bypassed.
    const auto without = [&](auto map) {
        map.remove(callId);
        return map;
    };
    setRooms(without(m_rooms));
    setRoomViews(without(m_roomViews));
    setParked(without(m_parked));
    setListens(without(m_listens));
}

// ---- helpers ----------------------------------------------------------------------------

std::shared_ptr<LiveCall> CallControl::liveCall(const QString &callId) const
{
    // The id is parsed and written out again, so the lookup uses the spelling of uuidText. An id
    // that does not parse gives null.
    const std::optional<QUuid> uuid = ConnectionRules::callUuid(callId);
    return uuid ? m_context->lives().value(json::uuidText(*uuid)) : nullptr;
}

void CallControl::showToast(const QString &message, bool isError) const
{
    // Without a toast display the message is silently dropped.
    if (MacToasts *toasts = m_context->toasts())
        toasts->show(message, isError, MacToasts::UndoAction());
}

std::optional<QString> CallControl::endpointId() const
{
    if (!m_context->hasUsableDevice() || !m_context->session()) {
        showToast(CallControlWords::turnOnCallsFirst(), true);
        return std::nullopt;
    }
    // Relies on hasUsableDevice meaning that device() holds a value; nothing here tests it again.
    return m_context->device()->id.toString(QUuid::WithoutBraces).toLower();
}

} // namespace ostrane::coordinator
