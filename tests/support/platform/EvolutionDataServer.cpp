/*
 * Runs a real evolution-source-registry and evolution-addressbook-factory under a temporary home,
 * waits for each one's bus name, then opens the system address book over D-Bus and writes vCards
 * into it. The constructor chains these steps with &&, so the first failure skips the rest and
 * leaves m_started false. openBook() stores the service name and object path that create(),
 * modify() and the destructor address, so writing needs a successful start.
 */
#include "support/platform/EvolutionDataServer.h"

#include "platform/addressbook/EdsNames.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTimer>
#include <QUuid>

namespace ostrane::test {

namespace {

const auto kLibexec = QStringLiteral("/usr/libexec/");
constexpr int kStartMs = 20000;

} // namespace

// Qt hands back an existing connection when a name is reused, so the random suffix gives each
// instance a connection that its destructor can drop without cutting off another.
EvolutionDataServer::EvolutionDataServer()
    : m_client(QDBusConnection::connectToBus(
        QDBusConnection::SessionBus, QStringLiteral("eds-client-") + QUuid::createUuid().toString(QUuid::Id128)))
{
    m_started = m_home.isValid()
        && startProcess(m_registry, QStringLiteral("evolution-source-registry"), eds::kRegistry)
        && startProcess(m_factory, QStringLiteral("evolution-addressbook-factory"), eds::kFactory) && openBook();
}

EvolutionDataServer::~EvolutionDataServer()
{
    // An empty path means the factory handed out no book. Close has to go out while the connection
    // and the factory are still up, hence before the steps below.
    if (!m_bookPath.isEmpty())
        m_client.call(
            QDBusMessage::createMethodCall(m_bookService, m_bookPath, eds::kBookInterface, QStringLiteral("Close")));
    QDBusConnection::disconnectFromBus(m_client.name());
    // The factory goes first because it depends on the registry. Each process gets 5 s to exit
    // and, once killed, 5 s more, so two hung ones hold the destructor for about 20 s here.
    for (QProcess *process : {&m_factory, &m_registry}) {
        if (process->state() == QProcess::NotRunning)
            continue;
        process->terminate();
        if (!process->waitForFinished(5000)) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
}

bool EvolutionDataServer::startProcess(QProcess &process, const QString &program, const QString &busName)
{
    if (!QFileInfo(kLibexec + program).isExecutable())
        return false;
    // Started by hand rather than by the bus (which would start them with its own environment,
    // that is the machine's home), and one after the other: the factory asks the registry.
    QDBusConnectionInterface *bus = m_client.interface();
    if (bus->isServiceRegistered(busName))
        return false; // another instance would answer in its place
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString home = m_home.path();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    environment.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());

    QDBusServiceWatcher watcher(busName, m_client, QDBusServiceWatcher::WatchForRegistration);
    QEventLoop loop;
    QObject::connect(&watcher, &QDBusServiceWatcher::serviceRegistered, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    // The loop ends when the name appears, the process exits or 20 s pass, whichever comes first.
    // With the loop as its context, a timer still pending when the function returns is dropped
    // instead of quitting a dead loop.
    QTimer::singleShot(kStartMs, &loop, &QEventLoop::quit);
    process.start(kLibexec + program, {});
    if (!bus->isServiceRegistered(busName))
        loop.exec();
    return bus->isServiceRegistered(busName);
}

bool EvolutionDataServer::openBook()
{
    QDBusMessage open = QDBusMessage::createMethodCall(eds::kFactory, eds::kFactoryPath, eds::kFactoryInterface,
                                                       QStringLiteral("OpenAddressBook"));
    open << QStringLiteral("system-address-book");
    const QDBusMessage opened = m_client.call(open, QDBus::Block, kStartMs);
    if (opened.type() != QDBusMessage::ReplyMessage || opened.arguments().size() < 2)
        return false;
    // Kept before Open is tried, so the destructor sends Close even when Open fails.
    m_bookPath = opened.arguments().at(0).toString();
    m_bookService = opened.arguments().at(1).toString();
    const QDBusMessage answer = m_client.call(
        QDBusMessage::createMethodCall(m_bookService, m_bookPath, eds::kBookInterface, QStringLiteral("Open")),
        QDBus::Block, kStartMs);
    return answer.type() == QDBusMessage::ReplyMessage;
}

QStringList EvolutionDataServer::create(const QStringList &vcards)
{
    QDBusMessage call = QDBusMessage::createMethodCall(m_bookService, m_bookPath, eds::kBookInterface,
                                                       QStringLiteral("CreateContacts"));
    // The cast sends this argument as a D-Bus unsigned integer; a bare 0 would go out as a signed
    // one and change the call's signature.
    call << vcards << quint32(0);
    const QDBusMessage reply = m_client.call(call, QDBus::Block, kStartMs);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
        ? reply.arguments().constFirst().toStringList()
        : QStringList();
}

bool EvolutionDataServer::modify(const QStringList &vcards)
{
    QDBusMessage call = QDBusMessage::createMethodCall(m_bookService, m_bookPath, eds::kBookInterface,
                                                       QStringLiteral("ModifyContacts"));
    call << vcards << quint32(0);
    return m_client.call(call, QDBus::Block, kStartMs).type() == QDBusMessage::ReplyMessage;
}

} // namespace ostrane::test
