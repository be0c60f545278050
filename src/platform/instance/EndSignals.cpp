/*
 * Turns SIGTERM and SIGINT into a Qt signal by way of a socket pair between the signal handler and
 * the event loop. The constructor opens the pair, attaches a notifier to the reading end and only
 * then installs the handler; the destructor undoes this in the opposite order. Handler and object
 * share the descriptors at file level.
 */
#include "platform/instance/EndSignals.h"

#include <QLoggingCategory>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <utility>

Q_LOGGING_CATEGORY(lcEndSignals, "ostrane.platform.endsignals")

namespace ostrane {

namespace {

/// The two ends of the socket pair: the handler writes a byte into the first, the main thread
/// reads it from the second. A signal handler may do no more than that.
int endSignalSockets[2] = {-1, -1};
constexpr int kEndSignals[] = {SIGTERM, SIGINT};

void onEndSignal(int)
{
    // write() may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(endSignalSockets[0], &byte, 1);
    errno = saved;
}

void setHandler(void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kEndSignals)
        ::sigaction(signal, &action, nullptr);
}

} // namespace

EndSignals::EndSignals(QObject *parent)
    : QObject(parent)
{
    // Non-blocking, so the handler cannot hang on a full buffer and the read loop below ends once
    // the socket is drained.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, endSignalSockets) != 0) {
        qCWarning(lcEndSignals) << "no socket pair: SIGTERM ends the app at once";
        return;
    }
    m_notifier = new QSocketNotifier(endSignalSockets[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        for (auto got = ::read(endSignalSockets[1], bytes, sizeof bytes); got > 0;
             got = ::read(endSignalSockets[1], bytes, sizeof bytes)) {
            // Three bytes fetched by one read give three emissions.
            for (decltype(got) i = 0; i < got; ++i)
                Q_EMIT requested();
        }
    });
    setHandler(onEndSignal);
}

EndSignals::~EndSignals()
{
    if (!m_notifier)
        return;
    // Default handling comes back first, so no handler writes to a closed descriptor.
    setHandler(SIG_DFL);
    delete m_notifier;
    for (int &socket : endSignalSockets)
        ::close(std::exchange(socket, -1));
}

} // namespace ostrane
