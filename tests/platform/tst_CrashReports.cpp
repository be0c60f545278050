// Crash reports end to end: a real crash leaves its report, and the next runs deliver the
// reports to the stand-in server once each, oldest first, five at a time.

#include "platform/crash/CrashReport.h"
#include "platform/crash/CrashReports.h"
#include "support/BuildPaths.h"
#include "support/TestRegistry.h"
#include "support/session/SessionFixture.h"

#include "CrashFiles.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace ostrane;
using namespace ostrane::test;

namespace {

const QDateTime kMark = QDateTime(QDate(2030, 1, 1), QTime(10, 0), Qt::UTC);

/// The GNU build id of an ELF file, as readelf prints it.
QString buildIdOf(const QString &path)
{
    QProcess readelf;
    readelf.start(QStringLiteral("readelf"), {QStringLiteral("-n"), path});
    readelf.waitForFinished(10000);
    static const QRegularExpression pattern(QStringLiteral("Build ID: ([0-9a-f]+)"));
    return pattern.match(QString::fromLocal8Bit(readelf.readAllStandardOutput())).captured(1);
}

/// The exceptions of the reports that reached the stand-in, in order.
QStringList uploadedVersions(const StubApiServer &server)
{
    QStringList versions;
    for (const RecordedRequest &request : server.requestsTo("POST", QStringLiteral("app-crashes")))
        versions << QJsonDocument::fromJson(request.body).object().value(QStringLiteral("app_version")).toString();
    return versions;
}

struct CrashSendFixture {
    SessionFixture session;
    QTemporaryDir folder;
    std::unique_ptr<CrashReports> reports;

    CrashSendFixture()
    {
        session.signIn(QStringLiteral("tok"));
        reports = std::make_unique<CrashReports>(CrashReports::Setup{
            .folder = folder.path(),
            .executable = QStringLiteral("ostrane"),
            .bundleID = crashBundleID(),
            .now = [] { return kMark; },
        });
    }

    /// The stand-in takes every report.
    void acceptUploads()
    {
        session.server.route("POST", QStringLiteral("app-crashes"), StubResponse::data(QJsonObject{}));
    }

    /// "ostrane-<n>.ips" of version "v<n>", written n minutes after the mark.
    void addReport(int n, const QString &name = {}) const
    {
        const QString file = name.isEmpty() ? QStringLiteral("ostrane-%1.ips").arg(n) : name;
        QVERIFY(writeCrashFile(folder.filePath(file),
                               crashFileBytes(crashHeader(u'v' + QString::number(n)), crashBody()),
                               kMark.addSecs(qint64{60} * n)));
    }

    void run() const { await(reports->send(QPointer<QuorvelSession>(session.session.get()))); }
};

} // namespace

class CrashReportsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QSettings().remove(QLatin1String(CrashReports::kMarkKey)); }

    void aRealCrashLeavesAReportThatIsDelivered_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("exception");
        QTest::newRow("fault") << "fault"
                               << "SEGV_MAPERR (SIGSEGV)";
        QTest::newRow("abort") << "abort"
                               << "SI_TKILL (SIGABRT)";
    }
    void aRealCrashLeavesAReportThatIsDelivered()
    {
        QFETCH(QString, how);
        QFETCH(QString, exception);
        CrashSendFixture fixture;
        fixture.acceptUploads();
        QSettings().setValue(QLatin1String(CrashReports::kMarkKey), QDateTime::currentDateTimeUtc().addSecs(-60));

        QProcess child;
        child.start(buildPath(OSTRANE_CRASH_CHILD), {fixture.folder.path(), how});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        // One finished report, nothing half-written beside it.
        const QStringList files = QDir(fixture.folder.path()).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(files.size(), 1);
        QVERIFY2(files.constFirst().startsWith(QStringLiteral("ostrane-crash-child-"))
                     && files.constFirst().endsWith(QStringLiteral(".ips")),
                 qPrintable(files.constFirst()));
        QFile file(fixture.folder.filePath(files.constFirst()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const auto report = CrashReport::parse(bytes, QDateTime::currentDateTimeUtc(), crashBundleID());
        QVERIFY2(report, bytes.left(2000).constData());
        QCOMPARE(report->appVersion, QStringLiteral("1.2.0"));
        QCOMPARE(report->build, QStringLiteral("77"));
        QCOMPARE(report->exception, exception);
        QVERIFY(!report->osVersion.isEmpty());
        QVERIFY(!report->machine.isEmpty());

        // The stack reaches the program's own code, named with the program's build id.
        const QString childId = buildIdOf(buildPath(OSTRANE_CRASH_CHILD));
        QVERIFY(!childId.isEmpty());
        const auto own = std::find_if(report->frames.cbegin(), report->frames.cend(),
                                      [](const CrashReport::Frame &f) { return f.image == u"ostrane-crash-child"; });
        QVERIFY(own != report->frames.cend());
        QCOMPARE(own->imageUUID.value_or(QString()), childId);
        // Every frame with a named image carries that image's build id.
        for (const CrashReport::Frame &frame : report->frames)
            QVERIFY2(frame.image == u"?" || frame.imageUUID, qPrintable(frame.image));

        // The next run with a signed-in user delivers it, as the stand-in received it.
        CrashReports reports({.folder = fixture.folder.path(),
                              .executable = QStringLiteral("ostrane-crash-child"),
                              .bundleID = crashBundleID()});
        await(reports.send(QPointer<QuorvelSession>(fixture.session.session.get())));
        const auto uploads = fixture.session.server.requestsTo("POST", QStringLiteral("app-crashes"));
        QCOMPARE(uploads.size(), 1);
        QCOMPARE(uploads.constFirst().header("Authorization"), QByteArray("Bearer tok"));
        const QJsonObject sent = QJsonDocument::fromJson(uploads.constFirst().body).object();
        QCOMPARE(sent.value(QStringLiteral("exception")).toString(), exception);
        bool sentOwnFrame = false;
        for (const QJsonValue frame : sent.value(QStringLiteral("frames")).toArray()) {
            sentOwnFrame = sentOwnFrame
                || (frame[QStringLiteral("image")].toString() == u"ostrane-crash-child"
                    && frame[QStringLiteral("image_uuid")].toString() == childId);
        }
        QVERIFY(sentOwnFrame);
        // Delivered once: the file is gone and a second run sends nothing.
        QVERIFY(QDir(fixture.folder.path()).isEmpty());
        await(reports.send(QPointer<QuorvelSession>(fixture.session.session.get())));
        QCOMPARE(fixture.session.server.requestsTo("POST", QStringLiteral("app-crashes")).size(), 1);
    }

    void theFirstRunOnlySetsTheMark()
    {
        CrashSendFixture fixture;
        fixture.acceptUploads();
        fixture.addReport(1);
        fixture.run();
        QCOMPARE(QSettings().value(QLatin1String(CrashReports::kMarkKey)).toDateTime(), kMark);
        QVERIFY(uploadedVersions(fixture.session.server).isEmpty());
        // Those files are older than the mark for good; a report written later goes.
        QVERIFY(writeCrashFile(fixture.folder.filePath(QStringLiteral("ostrane-1.ips")),
                               crashFileBytes(crashHeader(QStringLiteral("v1")), crashBody()), kMark.addSecs(-60)));
        fixture.addReport(2);
        fixture.run();
        QCOMPARE(uploadedVersions(fixture.session.server), QStringList{QStringLiteral("v2")});
    }

    void picksNewerFilesOfThisAppOldestFirstFiveARun()
    {
        CrashSendFixture fixture;
        fixture.acceptUploads();
        QSettings().setValue(QLatin1String(CrashReports::kMarkKey), kMark.addSecs(60));
        for (int n : {7, 3, 5, 2, 4, 6, 8})
            fixture.addReport(n);
        fixture.addReport(1); // at the mark: already handled
        fixture.addReport(9, QStringLiteral("ostrane-9.IPS"));
        fixture.addReport(10, QStringLiteral("other-10.ips"));
        fixture.addReport(11, QStringLiteral("ostrane-11.ips.txt"));
        fixture.run();
        QCOMPARE(uploadedVersions(fixture.session.server),
                 (QStringList{QStringLiteral("v2"), QStringLiteral("v3"), QStringLiteral("v4"), QStringLiteral("v5"),
                              QStringLiteral("v6")}));
        fixture.run();
        QCOMPARE(uploadedVersions(fixture.session.server).mid(5),
                 (QStringList{QStringLiteral("v7"), QStringLiteral("v8")}));
        QCOMPARE(QSettings().value(QLatin1String(CrashReports::kMarkKey)).toDateTime(), kMark.addSecs(qint64{8} * 60));
    }

    void keepsAReportTheServerCouldNotTakeNow_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("kept");
        QTest::newRow("500") << 500 << true;
        QTest::newRow("503") << 503 << true;
        QTest::newRow("408") << 408 << true;
        QTest::newRow("429") << 429 << true;
        QTest::newRow("422") << 422 << false;
        QTest::newRow("400") << 400 << false;
    }
    void keepsAReportTheServerCouldNotTakeNow()
    {
        QFETCH(int, status);
        QFETCH(bool, kept);
        CrashSendFixture fixture;
        QSettings().setValue(QLatin1String(CrashReports::kMarkKey), kMark);
        for (int n : {1, 2, 3})
            fixture.addReport(n);
        int answered = 0;
        fixture.session.server.route(
            "POST", QStringLiteral("app-crashes"), [&answered, status](const RecordedRequest &) {
                return ++answered == 2 ? StubResponse::json(status, QJsonObject{}) : StubResponse::data(QJsonObject{});
            });
        fixture.run();
        const QStringList first = kept ? QStringList{QStringLiteral("v1"), QStringLiteral("v2")}
                                       : QStringList{QStringLiteral("v1"), QStringLiteral("v2"), QStringLiteral("v3")};
        QCOMPARE(uploadedVersions(fixture.session.server), first);
        QCOMPARE(QSettings().value(QLatin1String(CrashReports::kMarkKey)).toDateTime(),
                 kMark.addSecs(qint64{60} * (kept ? 1 : 3)));
        fixture.run();
        QCOMPARE(uploadedVersions(fixture.session.server).mid(first.size()),
                 kept ? (QStringList{QStringLiteral("v2"), QStringLiteral("v3")}) : QStringList{});
    }

    void runsNeverSendAReportTwice()
    {
        CrashSendFixture fixture;
        QSettings().setValue(QLatin1String(CrashReports::kMarkKey), kMark);
        fixture.addReport(1);
        fixture.addReport(2);
        fixture.session.server.route("POST", QStringLiteral("app-crashes"),
                                     StubResponse::data(QJsonObject{}).withDelay(200));
        // A second run asked for while the first waits on the server (a new sign-in) follows it.
        auto first = fixture.reports->send(QPointer<QuorvelSession>(fixture.session.session.get()));
        auto second = fixture.reports->send(QPointer<QuorvelSession>(fixture.session.session.get()));
        await(std::move(second));
        await(std::move(first));
        QCOMPARE(uploadedVersions(fixture.session.server), (QStringList{QStringLiteral("v1"), QStringLiteral("v2")}));
        QVERIFY(!fixture.reports->running());
    }

    void aReportTheServerTookStaysTakenAfterSignOut()
    {
        CrashSendFixture fixture;
        QSettings().setValue(QLatin1String(CrashReports::kMarkKey), kMark);
        fixture.addReport(1);
        fixture.session.server.route("POST", QStringLiteral("app-crashes"),
                                     StubResponse::data(QJsonObject{}).withDelay(300));
        auto run = fixture.reports->send(QPointer<QuorvelSession>(fixture.session.session.get()));
        QTRY_COMPARE(fixture.session.server.requestsTo("POST", QStringLiteral("app-crashes")).size(), 1);
        fixture.session.session->end();
        await(std::move(run));
        QCOMPARE(QSettings().value(QLatin1String(CrashReports::kMarkKey)).toDateTime(), kMark.addSecs(60));
        fixture.session.signIn(QStringLiteral("tok2"));
        fixture.run();
        QCOMPARE(uploadedVersions(fixture.session.server), QStringList{QStringLiteral("v1")});
    }
};

OSTRANE_TEST_MAIN(CrashReportsTest)
#include "tst_CrashReports.moc"
