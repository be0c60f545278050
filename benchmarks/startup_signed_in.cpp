// Resident memory of the real app binary with its main window signed in: a session saved in
// the desktop's Secret Service is restored against the stand-in API over HTTPS, as at a
// person's every launch after the first. Budget: at most 150 MiB resident.
//   startup_signed_in path/to/ostrane [runs]
// Needs an X display, a session bus and a Secret Service (scripts/benchmark.sh provides them).
#include "foundation/keychain/KeychainStore.h"
#include "foundation/session/SessionStorage.h"
#include "platform/keychain/SecretServiceKeychain.h"
#include "support/Await.h"
#include "support/StubApiServer.h"
#include "support/TestCertificates.h"
#include "support/app/AppProcess.h"
#include "support/session/SessionFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QUuid>

#include <algorithm>
#include <cstdio>

using namespace ostrane;
using namespace ostrane::test;

namespace {

/// VmRSS of a process in MiB, or -1.
long residentMiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').constFirst().toLong() / 1024;
    }
    return -1;
}

long median(QList<long> values)
{
    std::sort(values.begin(), values.end());
    return values.at((values.size() - 1) / 2);
}

QString joined(const QList<long> &values)
{
    QStringList texts;
    for (long value : values)
        texts.append(QString::number(value));
    return texts.join(u' ');
}

/// Waits while the event loop keeps the stand-in server answering.
void settle(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: startup_signed_in path/to/ostrane [runs]\n");
        return 2;
    }
    const QString binary = QString::fromLocal8Bit(argv[1]);
    const int runs = argc > 2 ? std::max(1, QByteArray(argv[2]).toInt()) : 5;
    const int settleMs = qEnvironmentVariableIntValue("OSTRANE_BENCH_SETTLE") > 0
        ? qEnvironmentVariableIntValue("OSTRANE_BENCH_SETTLE") * 1000
        : 2000;

    StubApiServer server(StubApiServer::Transport::Https);
    if (!server.start()) {
        std::fprintf(stderr, "the stand-in server did not start\n");
        return 1;
    }
    server.route("GET", QStringLiteral("me"), StubResponse::data(SessionFixture::user()));

    // A namespace of this run's own, so its keychain item is nobody else's.
    const QString ns = u"bench.ostrane.signed-in-"_qs + QUuid::createUuid().toString(QUuid::Id128);
    auto keychain = std::make_shared<SecretServiceKeychain>();
    const KeychainItem item = keychainBaseQuery(ns + QStringLiteral(".session"));
    try {
        await(SessionStorage(keychain, item)
                  .save(SessionRecord{server.baseUrl().toString(), QStringLiteral("bench-token"),
                                      QStringLiteral("2099-01-01T00:00:00Z")}));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "the session could not be saved in the Secret Service: %s\n", error.what());
        return 1;
    }

    const QJsonObject bundle{
        {QStringLiteral("APIBaseURL"), server.baseUrl().toString()},
        {QStringLiteral("CFBundleVersion"), QStringLiteral("1")},
        {QStringLiteral("CFBundleExecutable"), QStringLiteral("ostrane")},
        {QStringLiteral("OstraneNamespace"), ns},
    };
    AppProcess process(binary, bundle, TestCertificates::shared().caFile());
    int exitCode = 0;
    QList<long> shownMs;
    QList<long> resident;
    for (int run = 0; run < runs && process.isReady(); ++run) {
        QElapsedTimer timer;
        timer.start();
        if (!process.start({u"QT_LOGGING_RULES=ostrane.app.root.info=true"_qs})
            || !process.waitForLog(QStringLiteral("showing mainWindow"))) {
            std::fprintf(stderr, "the main window was not signed in; the app said:\n%s\n", qPrintable(process.log()));
            exitCode = 1;
            break;
        }
        shownMs.append(long(timer.elapsed()));
        settle(settleMs);
        resident.append(residentMiB(process.processId()));
        process.stop();
    }
    if (!process.isReady()) {
        std::fprintf(stderr, "%s\n", qPrintable(process.why()));
        exitCode = 1;
    }
    try {
        await(keychain->remove(item));
    } catch (const std::exception &) {
        // The private Secret Service of the run goes with it.
    }
    if (exitCode != 0 || resident.isEmpty())
        return exitCode ? exitCode : 1;

    std::printf("startup: signed in, main window restored after %ld ms (median of %lld), runs: %s\n", median(shownMs),
                qlonglong(shownMs.size()), qPrintable(joined(shownMs)));
    std::printf("startup: resident signed in %ld MiB after %d s (budget 150 MiB), runs: %s\n", median(resident),
                settleMs / 1000, qPrintable(joined(resident)));
    return 0;
}
