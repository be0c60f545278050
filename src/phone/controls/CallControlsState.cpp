/*
 * Works out what the controls of one call, chosen by its id, show, and passes their actions to the
 * coordinator. The conditions are computed from the coordinator, the session and the conference
 * line when asked, and the changed signal tells the view to ask again. Actions check their
 * conditions once more before they start anything. While the call is in a room, refreshRoom and
 * m_roomTimer take turns to keep the room's view fresh, and m_roomRun tells the reads of the
 * present room from older ones.
 */
#include "phone/controls/CallControlsState.h"

#include "calling/conference/ConferenceLine.h"
#include "calling/conference/ConferenceMember.h"
#include "calling/conference/ConferenceRoom.h"
#include "calling/model/CallList.h"
#include "calling/words/CallBarWords.h"
#include "foundation/core/Detach.h"
#include "foundation/core/Follow.h"
#include "foundation/session/QuorvelSession.h"

#include <QCoreApplication>
#include <QVariantMap>

namespace ostrane {

namespace {

/// Between the end of one read of the room and the start of the next.
constexpr int roomReadPause = 3000;

} // namespace

CallControlsState::CallControlsState(QObject *parent)
    : QObject(parent)
{
    // Single shot, because the pause starts when a read has ended; a slow read is not overtaken by
    // the next one.
    m_roomTimer.setSingleShot(true);
    m_roomTimer.setInterval(roomReadPause);
    connect(&m_roomTimer, &QTimer::timeout, this, &CallControlsState::refreshRoom);
}

CallControlsState::~CallControlsState()
{
    // Makes the run number of a read still under way stale, as followRoom does on a change of
    // room.
    ++m_roomRun;
}

void CallControlsState::setCoordinator(MacCallCoordinator *coordinator)
{
    if (!follow(
            m_coordinator, coordinator, this, [this] { read(); }, &MacCallCoordinator::callsChanged,
            &MacCallCoordinator::roomsChanged, &MacCallCoordinator::roomViewsChanged,
            &MacCallCoordinator::listensChanged, &MacCallCoordinator::recordingsChanged,
            &MacCallCoordinator::optionsChanged))
        return;
    read();
    Q_EMIT coordinatorChanged();
}

void CallControlsState::setSession(QuorvelSession *session)
{
    // The user decides isBusiness and showsDrop. The participants and the room do not depend on
    // the session, so changed is enough and read is not needed.
    if (!follow(
            m_session, session, this, [this] { Q_EMIT changed(); }, &QuorvelSession::userChanged))
        return;
    Q_EMIT sessionChanged();
    Q_EMIT changed();
}

void CallControlsState::setShell(MacShell *shell)
{
    if (m_shell == shell)
        return;
    m_shell = shell;
    Q_EMIT shellChanged();
}

void CallControlsState::setCallId(const QString &callId)
{
    if (m_callId == callId)
        return;
    m_callId = callId;
    // The participants and the followed room already belong to the new call when callIdChanged
    // goes out.
    read();
    Q_EMIT callIdChanged();
}

void CallControlsState::setConferenceLine(ConferenceLineLookUp *conferenceLine)
{
    if (!follow(
            m_conferenceLine, conferenceLine, this, [this] { Q_EMIT changed(); }, &ConferenceLineLookUp::lineChanged))
        return;
    Q_EMIT conferenceLineChanged();
    Q_EMIT changed();
}

// Gives a copy of the call, or nothing without a coordinator, with an empty id or once the call
// has left the list. A value therefore also means that m_coordinator is set, and inRoom,
// canHandOver and the actions behind them rely on that.
std::optional<CallEntry> CallControlsState::entry() const
{
    if (!m_coordinator || m_callId.isEmpty())
        return std::nullopt;
    for (const CallEntry &entry : m_coordinator->calls()) {
        if (entry.id == m_callId)
            return entry;
    }
    return std::nullopt;
}

// Brings the stored parts, participants and followed room, up to date before changed makes the
// view ask again.
void CallControlsState::read()
{
    const auto views = m_coordinator ? m_coordinator->roomViews() : QHash<QString, ConferenceRoom>();
    const auto view = views.constFind(m_callId);
    // Outside a room, or before the room's view has been read, the list is emptied, so no members
    // of an earlier room stay behind.
    m_participants.setMembers(inRoom() && view != views.cend() ? view->members : QList<ConferenceMember>{});
    followRoom();
    Q_EMIT changed();
}

// ---- reading -------------------------------------------------------------------------------

bool CallControlsState::inRoom() const
{
    const auto call = entry();
    if (!call || !m_coordinator->rooms().contains(call->id))
        return false;
    const auto kind = call->state.kind();
    // A call on its way out counts as outside the room even while rooms still lists it, which also
    // ends the room's reads through followRoom.
    return kind != CallState::Kind::ending && kind != CallState::Kind::ended && kind != CallState::Kind::failed;
}

bool CallControlsState::roomLocked() const
{
    if (!m_coordinator)
        return false;
    const auto view = m_coordinator->roomViews().constFind(m_callId);
    return view != m_coordinator->roomViews().cend() && view->locked;
}

bool CallControlsState::consulting() const
{
    const auto call = entry();
    return call && call->consultFor.has_value();
}

QString CallControlsState::cancelTitle() const
{
    const auto call = entry();
    if (!call)
        return {};
    const auto partners = m_coordinator->consultPartners(*call);
    // Names the first consult partner where there is one, otherwise the other party of this call.
    return CallBarWords::cancelTransfer(partners.first ? partners.first->party.name : call->party.name);
}

// True for an active call with no transfer under way. Through canHandOver it guards merge,
// startConference, completeTransfer and park.
bool CallControlsState::handsOver(const CallEntry &entry)
{
    const auto *active = entry.state.as<CallState::Active>();
    return active && !active->transfer;
}

bool CallControlsState::canHandOver() const
{
    const auto call = entry();
    return call && handsOver(*call);
}

bool CallControlsState::showsTransferGroup() const
{
    const auto call = entry();
    return call && call->state.isLive() && !inRoom() && !listening() && !consulting();
}

bool CallControlsState::isBusiness(const QuorvelSession *session)
{
    // No session and no user both read as not business.
    const auto user = session ? session->user() : std::nullopt;
    return user && user->tenant.kind == AccountKind::business;
}

bool CallControlsState::showsMerge() const
{
    return m_coordinator && isBusiness(m_session) && !m_coordinator->mergeCandidates(m_callId).isEmpty();
}

bool CallControlsState::showsAdd() const
{
    // The counterpart of showsMerge: with a coordinator and a business account exactly one of the
    // two is true, merge while there are candidates and add while there are none.
    return m_coordinator && isBusiness(m_session) && m_coordinator->mergeCandidates(m_callId).isEmpty();
}

int CallControlsState::parkSlots() const
{
    if (!m_coordinator || !m_coordinator->options())
        return 0;
    const auto slots = m_coordinator->options()->park_slots.value_or(0);
    // Limited before the cast to int: 20 slots give 9, and a missing or negative number gives 0.
    return slots > 0 ? int(std::min<qint64>(slots, 9)) : 0;
}

bool CallControlsState::showsDrop() const
{
    const auto call = entry();
    const auto user = m_session ? m_session->user() : std::nullopt;
    return call && !call->state.incoming() && user && user->hasService(QuorvelUser::Service::hosted_pbx);
}

bool CallControlsState::showsConference() const
{
    const auto call = entry();
    return call && !call->state.isStar26Code();
}

QVariantList CallControlsState::hostable() const
{
    QVariantList hostable;
    if (!m_conferenceLine || !m_conferenceLine->line())
        return hostable;
    // Plain maps, so that QML can read the rooms without knowing their C++ type.
    for (const CompanyRoom &room : m_conferenceLine->line()->rooms)
        hostable.append(QVariantMap{{QStringLiteral("id"), room.id},
                                    {QStringLiteral("name"), room.name},
                                    {QStringLiteral("number"), room.number}});
    return hostable;
}

bool CallControlsState::showsRecord() const
{
    const auto call = entry();
    return call && call->state.kind() == CallState::Kind::active && !inRoom() && !listening();
}

RecordWords CallControlsState::record() const
{
    return m_coordinator && !m_callId.isEmpty() ? RecordWords::make(m_coordinator->recording(m_callId)) : RecordWords();
}

CallControlsState::RecordForm CallControlsState::recordForm() const
{
    // Has no default, so that a compiler that checks enum switches can point out a form added
    // later.
    switch (record().form) {
    case RecordWords::Form::pending:
        return RecordForm::Pending;
    case RecordWords::Form::record:
        return RecordForm::Record;
    case RecordWords::Form::menu:
        return RecordForm::Menu;
    case RecordWords::Form::none:
        break;
    }
    return RecordForm::None;
}

bool CallControlsState::listening() const
{
    return m_coordinator && m_coordinator->listens().contains(m_callId);
}

QString CallControlsState::listenMode() const
{
    if (!listening())
        return {};
    return CallBarWords::rawValue(m_coordinator->listens().value(m_callId).mode);
}

// ---- actions -------------------------------------------------------------------------------

void CallControlsState::merge()
{
    // canHandOver is true only with a coordinator, so the pointer needs no check of its own.
    if (canHandOver())
        detach(m_coordinator->merge(m_callId));
}

void CallControlsState::addParty()
{
    if (m_shell)
        m_shell->showDialer();
}

void CallControlsState::startConference(const QString &roomId)
{
    if (!canHandOver())
        return;
    // An empty room id is passed on as no room at all, not as a room with an empty name.
    detach(m_coordinator->conference(m_callId, std::nullopt,
                                     roomId.isEmpty() ? std::nullopt : std::optional<QString>(roomId)));
}

void CallControlsState::cancelConsult()
{
    if (m_coordinator)
        detach(m_coordinator->cancelConsult());
}

void CallControlsState::completeTransfer()
{
    if (canHandOver())
        detach(m_coordinator->completeTransfer());
}

void CallControlsState::park(int slot)
{
    // Slot 0 stands for no particular slot and reaches the coordinator as an empty optional. With
    // 5 slots, 0 to 5 pass and -1 or 6 are dropped; with none, just 0 passes.
    if (!canHandOver() || slot < 0 || slot > parkSlots())
        return;
    const auto to = coordinator::Handoff::park(slot == 0 ? std::nullopt : std::optional<qint64>(slot));
    // parkEnded tells that the attempt is over, not how it went.
    QCoro::connect(m_coordinator->transfer(m_callId, to), this, [this] { Q_EMIT parkEnded(); });
}

void CallControlsState::changeRecording(const QString &action)
{
    // The action comes from QML as text; a word outside this list is dropped without a message.
    static const QStringList words{QStringLiteral("start"), QStringLiteral("pause"), QStringLiteral("resume"),
                                   QStringLiteral("stop")};
    if (m_coordinator && !m_callId.isEmpty() && words.contains(action))
        m_coordinator->changeRecording(m_callId, action);
}

bool CallControlsState::stopRecording()
{
    if (!m_coordinator || m_callId.isEmpty())
        return false;
    // True means that nothing has been stopped yet and the caller has to ask first, then send the
    // stop through changeRecording. False means that the stop was sent or that there is no call to
    // stop.
    if (record().stopAsks)
        return true;
    m_coordinator->changeRecording(m_callId, QStringLiteral("stop"));
    return false;
}

void CallControlsState::hostAction(const QString &action)
{
    static const QStringList words{QStringLiteral("mute-others"), QStringLiteral("unmute-all"), QStringLiteral("lock"),
                                   QStringLiteral("unlock")};
    // inRoom also vouches for the coordinator, and keeps the action from a call that is ending.
    if (inRoom() && words.contains(action))
        detach(m_coordinator->conferenceAction(m_callId, action));
}

void CallControlsState::memberAction(const QString &memberId, const QString &action)
{
    static const QStringList words{QStringLiteral("mute"), QStringLiteral("unmute"), QStringLiteral("hold"),
                                   QStringLiteral("unhold"), QStringLiteral("kick")};
    bool number = false;
    const qint64 id = memberId.toLongLong(&number);
    // Text that is no number finds no member, instead of being looked up as id 0.
    const auto member = number ? m_participants.member(id) : std::nullopt;
    // The user's own entry is left out, so these actions reach other members only.
    if (inRoom() && member && !member->you && words.contains(action))
        detach(m_coordinator->memberAction(m_callId, *member, action));
}

void CallControlsState::setListenMode(const QString &mode)
{
    const auto chosen = CallBarWords::listenModeFromRaw(mode);
    // A mode that CallBarWords does not know, or a call that is not listened to, changes nothing.
    if (chosen && listening())
        detach(m_coordinator->setListenMode(m_callId, *chosen));
}

// ---- the room's reads and the conference line ----------------------------------------------

void CallControlsState::followRoom()
{
    // A call outside a room counts as an empty room id, so leaving a room takes the same path as
    // changing it.
    const QString room = inRoom() ? m_coordinator->rooms().value(m_callId) : QString();
    if (room == m_room)
        return;
    // Another room (or none): the reads of the old one stop, and the new one is read at once.
    m_room = room;
    // Both come before refreshRoom: with m_reading still set by the old room's read, the new
    // room's first read would be refused.
    ++m_roomRun;
    m_reading = false;
    m_roomTimer.stop();
    if (!m_room.isEmpty())
        refreshRoom();
}

// One link of the chain: a read, then the pause, then the timer calls this again. An empty room
// ends the chain, and m_reading keeps a second read from starting beside the first.
void CallControlsState::refreshRoom()
{
    if (m_room.isEmpty() || m_reading || !m_coordinator)
        return;
    m_reading = true;
    const quint64 run = m_roomRun;
    QCoro::connect(m_coordinator->refreshRoom(m_callId), this, [this, run] {
        // Say a read began in run 4 and the room changed, which made it run 5: its end must
        // neither clear m_reading, which now belongs to the new room's read, nor start the timer.
        if (run != m_roomRun)
            return;
        m_reading = false;
        if (!m_room.isEmpty())
            m_roomTimer.start();
    });
}

} // namespace ostrane
