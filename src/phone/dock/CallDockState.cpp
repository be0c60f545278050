#include "phone/dock/CallDockState.h"

#include "coordinator/MacCallCoordinator.h"
#include "phone/common/Follow.h"
#include "phone/dock/CallBarReading.h"
#include "phone/dock/HeldLine.h"

namespace ostrane {

CallDockState::CallDockState(QObject *parent)
    : QObject(parent)
    , m_clock([] { return QDateTime::currentDateTimeUtc(); })
{
    m_tick.setInterval(1000);
    connect(&m_tick, &QTimer::timeout, this, &CallDockState::read);
    read();
}

CallDockState::~CallDockState() = default;

void CallDockState::setCoordinator(MacCallCoordinator *coordinator)
{
    if (!follow(m_coordinator, coordinator, this, [this] { read(); }, &MacCallCoordinator::callsChanged,
                &MacCallCoordinator::roomsChanged, &MacCallCoordinator::roomViewsChanged, &MacCallCoordinator::parkedChanged,
                &MacCallCoordinator::listensChanged))
        return;
    read();
    Q_EMIT coordinatorChanged();
}

void CallDockState::setScreen(bool screen)
{
    if (m_screen == screen)
        return;
    m_screen = screen;
    read();
}

void CallDockState::setClock(Clock clock)
{
    m_clock = std::move(clock);
    read();
}

QSet<QString> CallDockState::keys(bool screen, const std::optional<CallEntry> &shown, const CallList::Entries &held)
{
    if (screen)
        return {};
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

    QStringList ids;
    QHash<QString, QVariantMap> rows;
    // Without a call on show the bar keeps every key, so a bar on its way out reads plain values.
    QVariantMap bar = barValues({}, {});
    if (!m_screen && m_coordinator) {
        const auto &rooms = m_coordinator->rooms();
        const auto &roomViews = m_coordinator->roomViews();
        for (const CallEntry &entry : held) {
            const HeldLine line = HeldLine::make(entry, calls, rooms, roomViews, now);
            ids.append(entry.id);
            rows.insert(entry.id, QVariantMap{{QStringLiteral("id"), entry.id},
                                    {QStringLiteral("title"), line.title},
                                    {QStringLiteral("status"), line.status},
                                    {QStringLiteral("warning"), line.warning},
                                    {QStringLiteral("inRoom"), line.inRoom},
                                    {QStringLiteral("showsSwitch"), line.showsSwitch},
                                    {QStringLiteral("switchTitle"), line.switchTitle},
                                    {QStringLiteral("canSwitch"), line.canSwitch}});
        }
        if (shown) {
            CallBarReading::Inputs inputs;
            if (const auto room = rooms.constFind(shown->id); room != rooms.cend())
                inputs.room = *room;
            if (const auto view = roomViews.constFind(shown->id); view != roomViews.cend())
                inputs.roomView = *view;
            if (const auto parked = m_coordinator->parked().constFind(shown->id); parked != m_coordinator->parked().cend())
                inputs.parked = *parked;
            inputs.listening = m_coordinator->listens().contains(shown->id);
            bar = barValues(shown->id, CallBarReading::make(*shown, inputs, now));
        }
    }

    // The cards that were not on show after the last change spring in; going ones just go.
    const QSet<QString> current = keys(m_screen, shown, held);
    const bool springs = current != m_shown ? !m_shown.contains(current) : m_springs;
    m_shown = current;

    // The times tick only while there is something to show.
    const QString barId = bar.value(QStringLiteral("id")).toString();
    if (rows.isEmpty() && barId.isEmpty())
        m_tick.stop();
    else if (!m_tick.isActive())
        m_tick.start();

    const bool idsChanged = ids != m_heldIds;
    const bool barChanged = barId != m_barId;
    if (!idsChanged && !barChanged && rows == m_heldRows && bar == m_bar && springs == m_springs)
        return;
    m_heldIds = std::move(ids);
    m_heldRows = std::move(rows);
    m_bar = std::move(bar);
    m_barId = barId;
    m_springs = springs;
    ++m_revision;
    Q_EMIT changed();
    if (idsChanged)
        Q_EMIT heldIdsChanged();
    if (barChanged)
        Q_EMIT barIdChanged();
}

QVariantMap CallDockState::barValues(const QString &callId, const CallBarReading &reading)
{
    return {{QStringLiteral("id"), callId},           {QStringLiteral("title"), reading.title},
            {QStringLiteral("detail"), reading.detail},   {QStringLiteral("status"), reading.status},
            {QStringLiteral("spoken"), reading.spoken},   {QStringLiteral("warning"), reading.warning},
            {QStringLiteral("finished"), reading.finished}, {QStringLiteral("callAgain"), reading.callAgain}};
}

QVariantMap CallDockState::heldRow(const QString &callId) const
{
    static const QVariantMap none{{QStringLiteral("id"), QString()},         {QStringLiteral("title"), QString()},
                                  {QStringLiteral("status"), QString()},     {QStringLiteral("warning"), false},
                                  {QStringLiteral("inRoom"), false},         {QStringLiteral("showsSwitch"), false},
                                  {QStringLiteral("switchTitle"), QString()}, {QStringLiteral("canSwitch"), false}};
    return m_heldRows.value(callId, none);
}

bool CallDockState::hangUp(const QString &callId)
{
    if (!m_coordinator)
        return false;
    if (m_coordinator->rooms().contains(callId)) {
        const auto view = m_coordinator->roomViews().constFind(callId);
        if (view != m_coordinator->roomViews().cend() && ConferenceRoom::hangUpEndsForEveryone(*view))
            return true;
    }
    endCall(callId);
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

} // namespace ostrane
