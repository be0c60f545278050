/*
 * Keeps the dock's held rows and bar in step with the coordinator by rebuilding them from scratch
 * in read(). Coordinator signals, the one-second timer and several setters all lead there. read()
 * compares the new values with those of the previous reading, which decides what is signalled,
 * which cards spring in and which held row takes the keyboard. The user's actions go the other
 * way: they check the call's present state and pass the request to the coordinator, whose change
 * signals bring the result back through read().
 */
#include "phone/dock/CallDockState.h"

#include "calling/conference/ConferenceRoom.h"
#include "coordinator/MacCallCoordinator.h"
#include "foundation/api/ServiceStatus.h"
#include "foundation/core/Detach.h"
#include "foundation/core/Follow.h"
#include "phone/dock/CallDockWords.h"
#include "phone/dock/HeldLine.h"

#include <QCoreApplication>

namespace ostrane {

CallDockState::CallDockState(QObject *parent)
    : QObject(parent)
    , m_clock([] { return QDateTime::currentDateTimeUtc(); })
{
    m_tick.setInterval(1000);
    connect(&m_tick, &QTimer::timeout, this, &CallDockState::read);
    // read() calls m_clock even without a coordinator, so the clock has to be set before this.
    read();
}

CallDockState::~CallDockState() = default;

void CallDockState::setCoordinator(MacCallCoordinator *coordinator)
{
    if (!follow(
            m_coordinator, coordinator, this, [this] { read(); }, &MacCallCoordinator::callsChanged,
            &MacCallCoordinator::roomsChanged, &MacCallCoordinator::roomViewsChanged,
            &MacCallCoordinator::parkedChanged, &MacCallCoordinator::listensChanged,
            &MacCallCoordinator::recordingsChanged))
        return;
    // The service notice belongs to the previous coordinator and is not among the signals followed
    // above, so its connection is dropped by hand; otherwise the old notice would go on causing
    // readings.
    disconnect(m_statusWatch);
    if (m_coordinator)
        m_statusWatch =
            connect(m_coordinator->serviceStatus(), &ServiceStatus::wordsChanged, this, &CallDockState::read);
    // Reading comes before the signal, so listeners to coordinatorChanged() already find the new
    // coordinator's values.
    read();
    Q_EMIT coordinatorChanged();
}

void CallDockState::setShell(MacShell *shell)
{
    if (m_shell == shell)
        return;
    m_shell = shell;
    Q_EMIT shellChanged();
}

void CallDockState::setScreen(bool screen)
{
    if (m_screen == screen)
        return;
    m_screen = screen;
    read();
}

void CallDockState::setCallScreen(bool callScreen)
{
    if (m_callScreen == callScreen)
        return;
    m_callScreen = callScreen;
    read();
    // read() signals only a difference in the bar or the springs flag, and this flag alters just
    // the wording of the held rows, so the change is announced here.
    Q_EMIT changed();
}

void CallDockState::setClock(Clock clock)
{
    // The clock must not be empty: read() calls it at once, and an empty std::function throws.
    m_clock = std::move(clock);
    read();
}

QSet<QString> CallDockState::keys(bool screen, const std::optional<CallEntry> &shown, const CallList::Entries &held)
{
    if (screen)
        return {};
    // The prefixes make one call two different cards: when call 7 moves from the bar to a held
    // row, "bar:7" gives way to "held:7", which counts as new.
    QSet<QString> keys{shown ? QStringLiteral("bar:") + shown->id : QString()};
    for (const CallEntry &entry : held)
        keys.insert(QStringLiteral("held:") + entry.id);
    return keys;
}

void CallDockState::read()
{
    const CallList::Entries calls = m_coordinator ? m_coordinator->calls() : CallList::Entries();
    const std::optional<CallEntry> shown = m_coordinator ? m_coordinator->shownCall() : std::nullopt;
    const CallList::Entries held = HeldLine::ordered(calls);
    const QDateTime now = m_clock();

    QList<HeldRowsModel::Row> rows;
    // Without a call on show the bar keeps every key, so a bar on its way out reads plain values.
    QVariantMap bar = barValues({}, {});
    // While the call screen is shown, rows and bar stay empty, which also stops the timer below.
    // The keyboard tracking further down still uses the real shown and held calls.
    if (!m_screen && m_coordinator) {
        const auto &rooms = m_coordinator->rooms();
        const auto &roomViews = m_coordinator->roomViews();
        for (const CallEntry &entry : held) {
            rows.append({entry.id,
                         m_callScreen ? HeldLine::onCallScreen(entry, calls, now)
                                      : HeldLine::make(entry, calls, rooms, roomViews, now)});
        }
        if (shown)
            bar = barValues(shown->id, CallDockWords::make(*shown, barInputs(*shown), now));
    }

    // The cards that were not on show after the last change spring in; going ones just go.
    const QSet<QString> current = keys(m_screen, shown, held);
    // Any key missing from the last set means a new card. From {bar:7} to {bar:8, held:7} springs;
    // from {bar:8, held:7} to {bar:8} does not. With unchanged keys the flag keeps its value, so a
    // mere tick doesn't cut it short.
    const bool springs = current != m_shown ? !m_shown.contains(current) : m_springs;
    m_shown = current;

    // The times tick only while there is something to show.
    const QString barId = bar.value(QStringLiteral("id")).toString();
    // A running timer is left alone, because start() would begin its second afresh and frequent
    // changes could keep putting off the tick.
    if (rows.isEmpty() && barId.isEmpty())
        m_tick.stop();
    else if (!m_tick.isActive())
        m_tick.start();

    // The springs flag changes before the rows do, so the dock's height animates with them.
    const bool barChanged = barId != m_barId;
    // Both comparisons need the old members, so they come before the assignments. The signals wait
    // until the members are all set, so a slot never sees a new bar beside an old barId.
    const bool othersChanged = bar != m_bar || springs != m_springs;
    m_bar = std::move(bar);
    m_barId = barId;
    m_springs = springs;

    // The call on show that goes on hold keeps the keyboard on its row; it is set before the
    // rows change, so a row made for it finds it.
    QSet<QString> heldIds;
    for (const CallEntry &entry : held)
        heldIds.insert(entry.id);
    // The choice lasts over later ticks for as long as that call is held, and is cleared once it
    // leaves the held list.
    QString keyboardHeld = heldIds.contains(m_keyboardHeld) ? m_keyboardHeld : QString();
    // This catches the moment of going on hold: on show at the last reading, held now, not held
    // then. If A was on show and B now is, with A held, A's row takes the keyboard; at the next
    // tick the line above keeps it.
    if (!m_wasShown.isEmpty() && heldIds.contains(m_wasShown) && !m_wasHeld.contains(m_wasShown))
        keyboardHeld = m_wasShown;
    // What was seen is remembered only after the comparison above, ready for the next reading.
    m_wasShown = shown ? shown->id : QString();
    m_wasHeld = std::move(heldIds);
    const bool keyboardChanged = keyboardHeld != m_keyboardHeld;
    m_keyboardHeld = std::move(keyboardHeld);

    if (othersChanged)
        Q_EMIT changed();
    m_heldRows.setRows(rows);
    if (barChanged)
        Q_EMIT barIdChanged();
    if (keyboardChanged)
        Q_EMIT keyboardHeldChanged();
}

// Needs a coordinator; both callers have made sure of one. A call without an entry in one of these
// maps leaves that input unset.
CallDockWords::Inputs CallDockState::barInputs(const CallEntry &entry) const
{
    CallDockWords::Inputs inputs;
    const auto &rooms = m_coordinator->rooms();
    const auto &roomViews = m_coordinator->roomViews();
    const auto &parked = m_coordinator->parked();
    const auto &recordings = m_coordinator->recordings();
    if (const auto room = rooms.constFind(entry.id); room != rooms.cend())
        inputs.room = *room;
    if (const auto view = roomViews.constFind(entry.id); view != roomViews.cend())
        inputs.roomView = *view;
    if (const auto text = parked.constFind(entry.id); text != parked.cend())
        inputs.parked = *text;
    if (const auto recording = recordings.constFind(entry.id); recording != recordings.cend()) {
        inputs.recording = recording->view;
        inputs.recordingSaid = recording->said;
    }
    inputs.listening = m_coordinator->listens().contains(entry.id);
    inputs.serviceStatus = m_coordinator->serviceStatus()->words();
    inputs.calls = m_coordinator->calls();
    return inputs;
}

// A default-made reading yields the same keys with empty texts and false flags, which read() uses
// when no call is on show.
QVariantMap CallDockState::barValues(const QString &callId, const CallDockWords &reading)
{
    const CallDockWords::Controls &controls = reading.controls;
    return {{QStringLiteral("id"), callId},
            {QStringLiteral("title"), reading.title},
            {QStringLiteral("detail"), reading.detail},
            {QStringLiteral("members"), reading.members},
            {QStringLiteral("status"), reading.status},
            {QStringLiteral("spoken"), reading.spoken},
            {QStringLiteral("warning"), reading.warning},
            {QStringLiteral("serviceStatus"), reading.serviceStatus},
            {QStringLiteral("recordingSaid"), reading.recordingSaid},
            {QStringLiteral("inRoom"), reading.inRoom},
            {QStringLiteral("finished"), reading.finished},
            {QStringLiteral("callAgain"), reading.callAgain},
            {QStringLiteral("muted"), controls.muted},
            {QStringLiteral("canMute"), controls.canMute},
            {QStringLiteral("showsHold"), controls.showsHold},
            {QStringLiteral("holdTitle"), controls.holdTitle},
            {QStringLiteral("canHold"), controls.canHold},
            {QStringLiteral("showsKeypad"), controls.showsKeypad},
            {QStringLiteral("showsAudioDevices"), controls.showsAudioDevices}};
}

bool CallDockState::hangUp(const QString &callId, bool byKeyboard)
{
    if (!m_coordinator)
        return false;
    if (m_coordinator->endCallOrAsk(callId))
        return true;
    // Reached only when no confirmation is needed, so the focus doesn't move away while the user
    // is still being asked.
    if (byKeyboard && m_shell)
        m_shell->focusDialField();
    return false;
}

void CallDockState::endCall(const QString &callId)
{
    if (m_coordinator)
        m_coordinator->endCall(callId, CallState::EndedBy::you);
}

void CallDockState::dismiss(const QString &callId)
{
    if (m_coordinator)
        m_coordinator->dismiss(callId);
}

std::optional<CallEntry> CallDockState::entry(const QString &callId) const
{
    if (!m_coordinator)
        return std::nullopt;
    for (const CallEntry &entry : m_coordinator->calls()) {
        if (entry.id == callId)
            return entry;
    }
    return std::nullopt;
}

// Works the reading out afresh instead of trusting m_bar, which may be up to a tick old. An id
// that is no longer the shown call gives none, so a late press on a replaced bar does nothing.
std::optional<CallDockWords> CallDockState::shownReading(const QString &callId) const
{
    const std::optional<CallEntry> shown = m_coordinator ? m_coordinator->shownCall() : std::nullopt;
    if (!shown || shown->id != callId)
        return std::nullopt;
    return CallDockWords::make(*shown, barInputs(*shown), m_clock());
}

void CallDockState::toggleMute(const QString &callId)
{
    // A reading exists only with a coordinator, so m_coordinator needs no check of its own here or
    // in hold().
    const std::optional<CallDockWords> reading = shownReading(callId);
    if (reading && !reading->finished && reading->controls.canMute)
        m_coordinator->setMuted(callId, !reading->controls.muted);
}

void CallDockState::hold(const QString &callId)
{
    const std::optional<CallDockWords> reading = shownReading(callId);
    if (!reading || reading->finished || !reading->controls.canHold)
        return;
    // Nothing waits for the hold: the list shows it, and a refusal comes as a toast.
    detach(m_coordinator->hold(callId));
}

void CallDockState::switchTo(const QString &callId)
{
    // Tests the list directly, not through shownReading(), because the call to resume is a held
    // one and need not be on show.
    if (!m_coordinator || !CallList::canResume(m_coordinator->calls(), callId))
        return;
    detach(m_coordinator->swap(callId));
}

void CallDockState::openCall()
{
    if (m_shell)
        m_shell->setShowingCall(true);
}

void CallDockState::callAgain(const QString &callId)
{
    const std::optional<CallEntry> ended = entry(callId);
    if (!ended)
        return;
    // `ended` is a copy taken beforehand, so its number and party outlast the call's removal from
    // the list.
    m_coordinator->dismiss(callId);
    const QString number = ended->state.to().value_or(QString());
    const auto &deviceName = m_coordinator->deviceName();
    const std::optional<QString> name = deviceName ? deviceName(number) : std::nullopt;
    // A name found on this computer replaces the old party altogether; without one the ended
    // call's party is used again.
    CallParty party = name ? CallParty::forNumber(number, name) : ended->party;
    detach(m_coordinator->placeCall(number, std::move(party)));
}

} // namespace ostrane
