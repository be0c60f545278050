/*
 * Asks the login manager for an "idle" inhibitor when the option bits call for one, and keeps the
 * returned descriptor as long as the object lives. The request is asynchronous, so the constructor
 * returns before the inhibitor is held. Without the option bit or a bus connection nothing is sent
 * and inhibitorAnswered() does not come.
 */
#include "platform/power/ProcessActivity.h"

#include "platform/power/Logind.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcActivity, "ostrane.platform.process-activity")

namespace ostrane {

ProcessActivity::ProcessActivity(quint64 options, QString reason, const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_options(options)
    , m_reason(std::move(reason))
{
    // userInitiated (0xFFFFFF) includes bit 20 and goes on; userInitiatedAllowingIdleSystemSleep
    // (0xEFFFFF) has it cleared and stops here.
    if (!(m_options & idleSystemSleepDisabled) || !bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(logind::service, logind::path, logind::managerInterface,
                                                       QStringLiteral("Inhibit"));
    QString who = QCoreApplication::applicationName();
    if (who.isEmpty())
        who = QStringLiteral("Ostrane");
    call << QStringLiteral("idle") << who << m_reason << QStringLiteral("block");
    // The watcher goes with the activity: an answer after the end is dropped with its descriptor.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *w;
        if (reply.isError())
            qCInfo(lcActivity) << "The login manager refused an inhibitor:" << reply.error().name();
        else
            m_inhibitor = reply.value();
        // Comes after m_inhibitor is set, so a receiver can read holdsInhibitor() at once.
        Q_EMIT inhibitorAnswered();
    });
}

// The descriptor closes with m_inhibitor, which releases the inhibitor.
ProcessActivity::~ProcessActivity() = default;

} // namespace ostrane
