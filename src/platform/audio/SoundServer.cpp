/*
 * Keeps one libpulse connection to the sound server and turns its callbacks into blocking answers
 * for the main thread. A query goes from devices() or defaultDevice() through Connection::ask(),
 * which connects if needed, sends the request with the loop locked and then waits, unlocked, until
 * callbacks on the loop's thread mark the Query finished. Server events travel the other way, as
 * queued calls that lead to checkForChanges(), which compares fresh lists with the last seen ones.
 * Two locks are in play: the loop's lock guards the context and the outstanding queries,
 * m_waitMutex guards the handover of a Query's results.
 */
#include "platform/audio/SoundServer.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>

#include <pulse/pulseaudio.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

Q_LOGGING_CATEGORY(lcSoundServer, "ostrane.platform.sound-server")

namespace ostrane {

namespace {

// How long a query from the main thread waits for the server before it gives up.
constexpr auto answerBound = std::chrono::seconds(2);
// How long after a lost or refused connection the watch tries again.
constexpr int reconnectDelayMs = 5000;

QString text(const char *value)
{
    return value ? QString::fromUtf8(value) : QString();
}

} // namespace

/// The libpulse side: a threaded main loop, one context (made again after a failure), and the
/// queries of the main thread, each answered by callbacks on the loop's thread.
class SoundServer::Connection
{
public:
    Connection(QByteArray address, std::function<void(bool failed)> onChange)
        : m_address(std::move(address))
        , m_onChange(std::move(onChange))
        , m_loop(pa_threaded_mainloop_new())
    {
        // The thread starts in the body, when all members, including those declared after m_loop,
        // are initialised.
        pa_threaded_mainloop_start(m_loop);
    }

    ~Connection()
    {
        // Must be called without the loop lock. Once the thread has stopped no callback can run,
        // so the context is taken down without locking.
        pa_threaded_mainloop_stop(m_loop);
        if (m_context) {
            // Cleared first, because disconnecting changes the state, which would otherwise reach
            // m_onChange.
            pa_context_set_state_callback(m_context, nullptr, nullptr);
            pa_context_set_subscribe_callback(m_context, nullptr, nullptr);
            pa_context_disconnect(m_context);
            pa_context_unref(m_context);
        }
        // Freed last, as the context uses the loop's API.
        pa_threaded_mainloop_free(m_loop);
    }

    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    /// Starts a connection when there is none or the last one failed; waits until it is ready.
    bool connect()
    {
        pa_threaded_mainloop_lock(m_loop);
        const int state = m_state.load();
        // A context that is still connecting is left alone, so a further query waits on the same
        // attempt instead of restarting it.
        if (!m_context || state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED)
            startContext();
        // Unlocked before waiting: the loop's thread needs this lock to run the callbacks that
        // change the state.
        pa_threaded_mainloop_unlock(m_loop);
        return waitFor([this] {
                   const int now = m_state.load();
                   return now == PA_CONTEXT_READY || now == PA_CONTEXT_FAILED || now == PA_CONTEXT_TERMINATED;
               })
            && m_state.load() == PA_CONTEXT_READY;
    }

    std::optional<QList<SoundDevice>> devices(Direction direction)
    {
        return ask([direction](pa_context *context, Query *query) {
            return direction == Direction::playback
                ? pa_context_get_sink_info_list(context, &Connection::sinkListed, query)
                : pa_context_get_source_info_list(context, &Connection::sourceListed, query);
        });
    }

    std::optional<QString> defaultDevice(Direction direction)
    {
        std::optional<QString> name;
        const auto answered =
            ask([](pa_context *context,
                   Query *query) { return pa_context_get_server_info(context, &Connection::serverDescribed, query); },
                [&name, direction](const Query &query) {
                    name = direction == Direction::playback ? query.defaultPlayback : query.defaultCapture;
                });
        // A server that answers without naming a default gives none, just like one that does not
        // answer.
        return answered ? name : std::nullopt;
    }

private:
    // One request's state, written by the callbacks under m_waitMutex and read by the main thread
    // once finished is set.
    struct Query {
        Connection *connection = nullptr;
        bool finished = false;
        bool failed = false;
        QList<SoundDevice> devices;
        std::optional<QString> defaultPlayback;
        std::optional<QString> defaultCapture;
    };

    template<typename Predicate>
    bool waitFor(Predicate ready)
    {
        std::unique_lock lock(m_waitMutex);
        // The predicate runs with m_waitMutex held. The bound applies to each wait, so a query
        // that has to connect first can take it twice, about four seconds.
        return m_changed.wait_for(lock, answerBound, ready);
    }

    void wake()
    {
        {
            // m_state changes outside this mutex. Passing through the lock makes sure that a
            // waiter is either still before its check or already asleep; without it the
            // notification could fall between the two and be missed.
            const std::lock_guard lock(m_waitMutex);
        }
        m_changed.notify_all();
    }

    /// Sends one query and waits for its answer; `read` takes what the answer holds.
    std::optional<QList<SoundDevice>> ask(const std::function<pa_operation *(pa_context *, Query *)> &send,
                                          const std::function<void(const Query &)> &read = {})
    {
        if (!connect())
            return std::nullopt;
        // Shared with m_outstanding because the callbacks hold a bare pointer: after a timeout the
        // answer may still arrive and must find the query alive.
        auto query = std::make_shared<Query>();
        query->connection = this;
        pa_threaded_mainloop_lock(m_loop);
        // Finished queries are dropped when the next one is sent. Reading finished needs no
        // m_waitMutex here, because the callbacks that set it run under the loop lock held now.
        std::erase_if(m_outstanding, [](const std::shared_ptr<Query> &q) { return q->finished; });
        pa_operation *operation = m_context ? send(m_context, query.get()) : nullptr;
        if (operation) {
            m_outstanding.push_back(query);
            // Giving up this reference does not cancel the operation; libpulse keeps its own until
            // the answer is in.
            pa_operation_unref(operation);
        }
        pa_threaded_mainloop_unlock(m_loop);
        if (!operation || !waitFor([&query] { return query->finished; })) {
            qCWarning(lcSoundServer) << "The sound server did not answer a query";
            return std::nullopt;
        }
        const std::lock_guard lock(m_waitMutex);
        if (query->failed)
            return std::nullopt;
        // Runs with m_waitMutex held, so it must not start another query or wait.
        if (read)
            read(*query);
        return query->devices;
    }

    // With the loop locked.
    void startContext()
    {
        if (m_context) {
            pa_context_set_state_callback(m_context, nullptr, nullptr);
            pa_context_set_subscribe_callback(m_context, nullptr, nullptr);
            pa_context_disconnect(m_context);
            pa_context_unref(m_context);
        }
        // The old context's requests ended with it, so nothing writes to these queries any more.
        m_outstanding.clear();
        QString name = QCoreApplication::applicationName();
        if (name.isEmpty())
            name = QStringLiteral("ostrane");
        m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), name.toUtf8().constData());
        // Reset before connecting; otherwise connect() would see the old failure in m_state and
        // give up at once.
        m_state = PA_CONTEXT_UNCONNECTED;
        if (!m_context) {
            m_state = PA_CONTEXT_FAILED;
            return;
        }
        pa_context_set_state_callback(m_context, &Connection::stateChanged, this);
        pa_context_set_subscribe_callback(m_context, &Connection::eventArrived, this);
        // An empty address becomes null, which lets libpulse find the server itself.
        // PA_CONTEXT_NOAUTOSPAWN keeps it from starting a daemon.
        if (pa_context_connect(m_context, m_address.isEmpty() ? nullptr : m_address.constData(), PA_CONTEXT_NOAUTOSPAWN,
                               nullptr)
            < 0)
            m_state = PA_CONTEXT_FAILED;
    }

    // The callbacks below run on the loop's thread.

    static void stateChanged(pa_context *context, void *userdata)
    {
        auto *self = static_cast<Connection *>(userdata);
        const pa_context_state_t state = pa_context_get_state(context);
        self->m_state = state;
        if (state == PA_CONTEXT_READY) {
            // A subscription belongs to its context, so each new context has to subscribe again.
            const auto mask = pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SOURCE);
            if (pa_operation *operation = pa_context_subscribe(context, mask, nullptr, nullptr))
                pa_operation_unref(operation);
            self->m_failureLogged = false;
            // Connecting counts as a possible change, since no events arrived while there was no
            // connection.
            self->m_onChange(false);
        } else if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED) {
            // exchange() lets only the first failure through and a successful connection resets
            // the flag, so an outage with a retry every five seconds logs one line.
            if (!self->m_failureLogged.exchange(true))
                qCInfo(lcSoundServer) << "No connection to the sound server:" << pa_strerror(pa_context_errno(context));
            self->m_onChange(true);
        }
        self->wake();
    }

    static void eventArrived(pa_context *, pa_subscription_event_type_t, uint32_t, void *userdata)
    {
        // The kind of event and the device index are not used: whatever happened, the lists are
        // fetched and compared afresh.
        static_cast<Connection *>(userdata)->m_onChange(false);
    }

    static void finish(Query *query, bool failed)
    {
        {
            // Both flags change under the mutex, so a waiter that sees finished also sees the
            // right failed and the complete list.
            const std::lock_guard lock(query->connection->m_waitMutex);
            query->failed = failed;
            query->finished = true;
        }
        query->connection->m_changed.notify_all();
    }

    static void add(Query *query, const char *name, const char *description)
    {
        SoundDevice device{text(name), text(description)};
        if (device.name.isEmpty() || device.description.isEmpty())
            return;
        const std::lock_guard lock(query->connection->m_waitMutex);
        query->devices.append(std::move(device));
    }

    static void sinkListed(pa_context *, const pa_sink_info *info, int eol, void *userdata)
    {
        auto *query = static_cast<Query *>(userdata);
        // libpulse calls once per device with eol 0, then a last time with a positive eol at the
        // end of the list or a negative one on an error.
        if (eol != 0)
            finish(query, eol < 0);
        else if (info)
            add(query, info->name, info->description);
    }

    static void sourceListed(pa_context *, const pa_source_info *info, int eol, void *userdata)
    {
        auto *query = static_cast<Query *>(userdata);
        // Same protocol as sinkListed(). monitor_of_sink is PA_INVALID_INDEX for a source that
        // does not monitor a speaker, and only those are kept.
        if (eol != 0)
            finish(query, eol < 0);
        else if (info && info->monitor_of_sink == PA_INVALID_INDEX)
            add(query, info->name, info->description);
    }

    static void serverDescribed(pa_context *, const pa_server_info *info, void *userdata)
    {
        auto *query = static_cast<Query *>(userdata);
        if (info) {
            const std::lock_guard lock(query->connection->m_waitMutex);
            if (const QString sink = text(info->default_sink_name); !sink.isEmpty())
                query->defaultPlayback = sink;
            if (const QString source = text(info->default_source_name); !source.isEmpty())
                query->defaultCapture = source;
        }
        finish(query, info == nullptr);
    }

    const QByteArray m_address;
    const std::function<void(bool failed)> m_onChange;
    pa_threaded_mainloop *m_loop;
    pa_context *m_context = nullptr;
    std::atomic<int> m_state = PA_CONTEXT_UNCONNECTED;
    std::atomic<bool> m_failureLogged = false;
    std::vector<std::shared_ptr<Query>> m_outstanding;
    std::mutex m_waitMutex;
    std::condition_variable m_changed;
};

SoundServer::SoundServer(const QString &address, QObject *parent)
    : QObject(parent)
{
    // Word from the loop's thread reaches the main thread as queued calls; the connection is
    // stopped before this object goes, so none arrives afterwards.
    m_connection = std::make_unique<Connection>(address.toUtf8(), [this](bool failed) {
        // Calls still queued when this object is destroyed are discarded with it, since it is
        // their receiver.
        QMetaObject::invokeMethod(
            this,
            [this, failed] {
                if (!failed) {
                    checkForChanges();
                    return;
                }
                // The server went: its lists are gone with it, so that one started again with
                // the same devices reads as a change too.
                m_retry.start();
                // A failed retry comes by here again with both lists already empty: it restarts
                // the timer but emits nothing.
                if (!m_seenCapture.isEmpty() || !m_seenPlayback.isEmpty()) {
                    m_seenCapture.clear();
                    m_seenPlayback.clear();
                    Q_EMIT devicesChanged();
                }
            },
            Qt::QueuedConnection);
    });
    // Set up after the connection's thread has started, which is early enough: the lambda above
    // does its work from the event loop.
    m_retry.setSingleShot(true);
    m_retry.setInterval(reconnectDelayMs);
    connect(&m_retry, &QTimer::timeout, this, &SoundServer::checkForChanges);
    // The first look connects, starts the watch and notes the lists later changes are told from.
    m_seenCapture = devices(Direction::capture);
    m_seenPlayback = devices(Direction::playback);
}

SoundServer::~SoundServer() = default;

SoundServer &SoundServer::shared()
{
    static QPointer<SoundServer> server;
    // The application owns the server and deletes it; the QPointer then reads null, so no dangling
    // pointer is handed out.
    if (!server)
        server = new SoundServer(QString(), QCoreApplication::instance());
    return *server;
}

QList<SoundDevice> SoundServer::devices(Direction direction) const
{
    // No answer and no devices look the same to the caller: an empty list.
    return m_connection->devices(direction).value_or(QList<SoundDevice>());
}

std::optional<QString> SoundServer::defaultDevice(Direction direction) const
{
    return m_connection->defaultDevice(direction);
}

void SoundServer::checkForChanges()
{
    // Events come in bursts (a device and its port, volume steps): one look per burst.
    if (m_checkQueued)
        return;
    // With five events waiting, the first posts its look behind the other four, which then return
    // at the check above.
    m_checkQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_checkQueued = false;
            QList<SoundDevice> capture = devices(Direction::capture);
            QList<SoundDevice> playback = devices(Direction::playback);
            // Lists are compared whole and in order. A volume step leaves names and descriptions
            // equal, so it emits nothing.
            const bool changed = capture != m_seenCapture || playback != m_seenPlayback;
            m_seenCapture = std::move(capture);
            m_seenPlayback = std::move(playback);
            if (changed)
                Q_EMIT devicesChanged();
        },
        Qt::QueuedConnection);
}

} // namespace ostrane
