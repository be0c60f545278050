/*
 * Sets up the room's two timers, announces state changes, and turns the audio route into the
 * pipeline text from which streams are built. The route is read only when that text is made, so a
 * new route has no effect on text already handed out.
 */
#include "calling/mediaroom/room/MediaRoom.h"

#include "calling/mediaroom/room/MediaRoomPeers.h"
#include "calling/mediaroom/room/RoomFailures.h"
#include "calling/mediaroom/room/RoomLogging.h"

#include <QLoggingCategory>

#include <chrono>
#include <utility>

Q_LOGGING_CATEGORY(lcRoom, "ostrane.calling.room")

using namespace std::chrono_literals;

namespace ostrane {

namespace {

/// A gst-launch property value in quotes, so a device name can add no element or property.
QString quoted(const QString &value)
{
    QString escaped = value;
    // Backslashes go first: the other way round, the one put before a quote would itself be
    // doubled. A name a"b becomes "a\"b".
    escaped.replace(u'\\', u"\\\\"_qs).replace(u'"', u"\\\""_qs);
    return u'"' + escaped + u'"';
}

} // namespace

MediaRoom::MediaRoom(AudioRoute route, QObject *parent)
    : QObject(parent)
    , m_route(std::move(route))
{
    m_statsTimer.setInterval(1s);
    QObject::connect(&m_statsTimer, &QTimer::timeout, this, &MediaRoom::requestStatistics);
    m_rejoinDeadline.setSingleShot(true);
    QObject::connect(&m_rejoinDeadline, &QTimer::timeout, this, [this] {
        // A timeout that arrives when no rejoin is running must not end the room.
        if (!m_rejoining)
            return;
        qCInfo(lcRoom) << "rejoining gave up after" << m_rejoinWindow.count() << "ms";
        m_rejoining = false;
        endWith(room::connectionLost());
    });
}

MediaRoom::~MediaRoom()
{
    dropConnection();
}

void MediaRoom::setState(ConnectionState state)
{
    if (m_state == state)
        return;
    // Stored before the signal, so a slot that asks connectionState() sees the new value.
    m_state = state;
    Q_EMIT connectionStateChanged(state);
}

QString MediaRoom::captureDescription() const
{
    QString description = m_route.captureElement;
    // With no device or an empty name the property is left out, and the element chooses its own
    // device.
    if (m_route.input && !m_route.input->isEmpty())
        description += u" device="_qs + quoted(*m_route.input);
    return description;
}

QString MediaRoom::playbackDescription() const
{
    QString description = m_route.playbackElement;
    if (m_route.output && !m_route.output->isEmpty())
        description += u" device="_qs + quoted(*m_route.output);
    return description;
}

void MediaRoom::setRoute(AudioRoute route)
{
    // Streams built from now on use the new devices; running ones keep theirs until rejoined.
    m_route = std::move(route);
}

} // namespace ostrane
