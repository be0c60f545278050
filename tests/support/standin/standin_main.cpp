// The stand-in provider as one program, to try the app against by hand and to test it end to end:
//   ostrane-stand-in serve [--data account.json] [--busy] [--folder DIR] [--restart]
//                          [--untrusted realtime|rooms]
//     serves the REST API (HTTPS), the realtime service and the media rooms on loopback, playing
//     the account in the data file (--busy: grown to a busy account's size); writes
//     DIR/ostrane-bundle.json (the bundle file of a copy of the app that talks to it), DIR/ca.pem
//     (the authority that copy must trust) and the command socket DIR/control.sock, then prints
//     "ready". --restart comes back as a restarted server does: on the ports and with the
//     certificates of the stand-in that served from DIR before, with the account as seeded and
//     none of its calls. --untrusted puts the realtime service or the media rooms behind a front
//     whose certificate nobody trusts, and logs each handshake it begins. Each request is logged
//     as it arrives, and a refusal once more as "! <status> <method> <path>".
//   ostrane-stand-in [--folder DIR] call +14805550123 [name] | storm <count> <seconds> | hangup
//                                   | changed <kind>… | status | read <path> | hold <method> <path>
//                                   | stall <method> <path> | release
//     sends one command to the running stand-in (read: a resource as it holds it now; hold: that
//     method and path are carried out but not answered, until release; stall: neither).
#include "support/StubApiServer.h"
#include "support/StubRealtimeServer.h"
#include "support/TestCertificates.h"
#include "support/media/StubMediaServer.h"
#include "support/standin/BusyAccount.h"
#include "support/standin/StandInAccount.h"
#include "support/standin/StandInCalls.h"
#include "support/standin/StandInControl.h"
#include "support/standin/StandInRecordings.h"
#include "support/standin/UntrustedFront.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>
#include <QTextStream>

#include <array>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

using namespace ostrane::test;

namespace {

QString defaultFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR", QDir::tempPath());
    return runtime + QStringLiteral("/ostrane-stand-in");
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QJsonObject bundleFor(const QUrl &api, const QUrl &realtime)
{
    return QJsonObject{
        {QStringLiteral("APIBaseURL"), api.toString()},
        {QStringLiteral("LinkDomain"), QStringLiteral("example.test")},
        {QStringLiteral("CFBundleVersion"), QStringLiteral("1")},
        {QStringLiteral("CFBundleExecutable"), QStringLiteral("ostrane")},
        {QStringLiteral("CFBundleIdentifier"), QStringLiteral("test.ostrane.stand-in")},
        // A namespace of its own: the keychain items and settings of this copy are not the real ones.
        {QStringLiteral("OstraneNamespace"), QStringLiteral("test.ostrane.stand-in")},
        {QStringLiteral("OstraneRealtimeHost"), realtime.toString()},
    };
}

int sigtermPipe[2];

/// The account in the data file, grown to a busy account's size when asked.
bool loadAccount(StandInAccount &account, const QString &dataFile, bool busy)
{
    if (!busy)
        return account.load(dataFile);
    QFile file(dataFile);
    if (!file.open(QIODevice::ReadOnly))
        return account.load(dataFile); // says why
    return account.load(BusyAccount().grown(QJsonDocument::fromJson(file.readAll()).object()));
}

/// What serve() is asked for beyond the account.
struct ServeOptions {
    bool busy = false;
    bool restart = false;
    /// "realtime" or "rooms": the service behind an untrusted front.
    QString untrusted;
};

/// The ports of the API, the realtime service and the media rooms, as the stand-in that served
/// from the folder wrote them; zeros (free ports) when there are none.
std::array<quint16, 3> portsIn(const QString &file)
{
    std::array<quint16, 3> ports{};
    QFile saved(file);
    if (!saved.open(QIODevice::ReadOnly))
        return ports;
    const QList<QByteArray> words = saved.readAll().simplified().split(' ');
    for (size_t i = 0; i < ports.size() && i < size_t(words.size()); ++i)
        ports[i] = words.at(qsizetype(i)).toUShort();
    return ports;
}

int serve(const QString &dataFile, const ServeOptions &options, const QString &folder)
{
    QTextStream out(stdout);
    if (!options.untrusted.isEmpty() && options.untrusted != u"realtime" && options.untrusted != u"rooms") {
        out << "--untrusted takes realtime or rooms\n";
        return 2;
    }
    StandInAccount account;
    if (!loadAccount(account, dataFile, options.busy)) {
        out << account.error() << "\n";
        return 1;
    }
    if (!QDir().mkpath(folder)) {
        out << "cannot make " << folder << "\n";
        return 1;
    }
    const QString portsFile = folder + QStringLiteral("/ports");
    const QString certificates = folder + QStringLiteral("/tls");
    if (!options.restart)
        QDir(certificates).removeRecursively();
    TestCertificates::keepIn(certificates);
    const std::array<quint16, 3> ports = options.restart ? portsIn(portsFile) : std::array<quint16, 3>{};
    StubApiServer api(StubApiServer::Transport::Https);
    StubRealtimeServer realtime;
    StubMediaServer media(StubMediaServer::Transport::Secure);
    UntrustedFront front;
    if (!api.start(ports[0]) || !realtime.start(ports[1]) || !media.listen(ports[2])
        || (!options.untrusted.isEmpty() && !front.listen())) {
        out << "cannot listen on loopback\n";
        return 1;
    }
    realtime.setTokenRefusal(StubRealtimeServer::TokenRefusal::Error);
    StandInCalls calls(account, realtime, media);
    if (options.untrusted == u"rooms")
        calls.setRoomAddress(front.url(QStringLiteral("wss")));
    const QUrl realtimeAddress = options.untrusted == u"realtime"
        ? front.url(QStringLiteral("wss"))
        : QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(realtime.port()));
    StandInRecordings recordings(account, api.baseUrl());
    const auto answerOf = [&](const RecordedRequest &request) {
        if (auto answer = calls.answer(request))
            return *answer;
        if (auto answer = recordings.answer(request))
            return *answer;
        return account.answer(request);
    };
    // A refusal is logged under its request, so the log shows what the server said as well.
    api.setFallback([&](const RecordedRequest &request) {
        StubResponse response = answerOf(request);
        if (response.status >= 400) {
            out << "! " << response.status << ' ' << request.method << ' ' << request.path << "\n";
            out.flush();
        }
        return response;
    });
    StandInControl control(calls, account);
    const QString socketPath = folder + QStringLiteral("/control.sock");
    QFile ca(TestCertificates::shared().caFile());
    if (!control.listen(socketPath) || !ca.open(QIODevice::ReadOnly)
        || !writeFile(folder + QStringLiteral("/ca.pem"), ca.readAll())
        || !writeFile(portsFile,
                      QStringLiteral("%1 %2 %3\n").arg(api.port()).arg(realtime.port()).arg(media.port()).toUtf8())
        || !writeFile(folder + QStringLiteral("/ostrane-bundle.json"),
                      QJsonDocument(bundleFor(api.baseUrl(), realtimeAddress)).toJson())) {
        out << "cannot prepare " << folder << "\n";
        return 1;
    }
    QObject::connect(&api, &StubApiServer::requestReceived, &api, [&out](const RecordedRequest &request) {
        out << request.method << ' ' << request.path << (request.query.isEmpty() ? QString() : u'?' + request.query);
        // A send's idempotency key, so a repeat shows as the same submission.
        if (const QByteArray key = request.header("Idempotency-Key"); !key.isEmpty())
            out << " Idempotency-Key " << key;
        out << "\n";
        out.flush();
    });
    QObject::connect(&realtime, &StubRealtimeServer::frameReceived, &realtime, [&out](const QJsonObject &frame) {
        constexpr int kAttach = 10;
        if (frame.value(u"action").toInt() == kAttach) {
            out << "* attach " << frame.value(u"channel").toString() << "\n";
            out.flush();
        }
    });
    QObject::connect(&media, &StubMediaServer::clientJoined, &media, [&out, &media] {
        out << "* room join " << media.joins() << "\n";
        out.flush();
    });
    QObject::connect(&front, &UntrustedFront::handshakeStarted, &front, [&out](int count) {
        out << "* untrusted front: handshake " << count << "\n";
        out.flush();
    });
    QObject::connect(&calls, &StandInCalls::changed, &calls, [&out](const QString &what) {
        out << "* " << what << "\n";
        out.flush();
    });

    // SIGTERM and SIGINT end the event loop, so the servers close and the socket goes.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, sigtermPipe) != 0)
        return 1;
    QSocketNotifier quit(sigtermPipe[1], QSocketNotifier::Read);
    QObject::connect(&quit, &QSocketNotifier::activated, qApp, &QCoreApplication::quit);
    for (const int signal : {SIGTERM, SIGINT})
        std::signal(signal, [](int) {
            const char byte = 1;
            [[maybe_unused]] const auto written = ::write(sigtermPipe[0], &byte, 1);
        });

    out << "api " << api.baseUrl().toString() << "\n"
        << "login " << account.username() << " / " << account.password() << "\n"
        << "folder " << folder << "\n"
        << "ready\n";
    out.flush();
    const int code = QCoreApplication::exec();
    QFile::remove(socketPath);
    return code;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    QTextStream out(stdout);
    QString folder = defaultFolder();
    QString dataFile = QStringLiteral(OSTRANE_STAND_IN_DATA);
    for (const QString &option : {QStringLiteral("--folder"), QStringLiteral("--data")}) {
        const qsizetype at = args.indexOf(option);
        if (at >= 0 && at + 1 < args.size()) {
            (option == u"--folder" ? folder : dataFile) = args.at(at + 1);
            args.remove(at, 2);
        }
    }
    if (args.isEmpty()) {
        out << "usage: ostrane-stand-in [--folder DIR] serve [--data account.json] [--busy] [--restart]\n"
               "                                        [--untrusted realtime|rooms]\n"
               "       ostrane-stand-in [--folder DIR] call <number> [name] | storm <count> <seconds> | hangup\n"
               "                                       | changed <kind>… | status | read <path>\n"
               "                                       | hold <method> <path> | stall <method> <path> | release\n";
        return 2;
    }
    if (args.first() == u"serve") {
        ServeOptions options{args.contains(u"--busy"_qs), args.contains(u"--restart"_qs), {}};
        if (const qsizetype at = args.indexOf(u"--untrusted"_qs); at >= 0)
            options.untrusted = args.value(at + 1);
        return serve(dataFile, options, folder);
    }
    const auto answer = StandInControl::send(folder + QStringLiteral("/control.sock"), args);
    if (!answer) {
        out << "no stand-in is running with its folder at " << folder << "\n";
        return 1;
    }
    out << answer->join(u'\n') << "\n";
    return answer->isEmpty() || answer->constLast() != u"ok" ? 1 : 0;
}
