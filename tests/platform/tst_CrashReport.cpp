// Crash files read into reports, and the upload body they become.

#include "platform/crash/CrashReport.h"
#include "support/TestRegistry.h"

#include "CrashFiles.h"

#include <QTest>

using namespace ostrane;
using namespace ostrane::test;

namespace {

const QDateTime kCrashTime = QDateTime(QDate(2030, 1, 1), QTime(12, 0, 5), Qt::UTC);

QJsonObject without(QJsonObject object, const QString &key)
{
    object.remove(key);
    return object;
}

QJsonObject with(QJsonObject object, const QString &key, const QJsonValue &value)
{
    object.insert(key, value);
    return object;
}

QJsonArray framesAt(int count)
{
    QJsonArray frames;
    for (int i = 0; i < count; ++i)
        frames.append(QJsonObject{{QStringLiteral("imageOffset"), i}, {QStringLiteral("imageIndex"), 0}});
    return frames;
}

} // namespace

class CrashReportTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rejectsWhatIsNotThisAppsReport_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QJsonObject body = crashBody();
        const auto file = [&body](const QJsonObject &header) { return crashFileBytes(header, body); };
        QTest::newRow("no line feed") << QJsonDocument(crashHeader()).toJson(QJsonDocument::Compact);
        QTest::newRow("another bug type")
            << file(with(crashHeader(), QStringLiteral("bug_type"), QStringLiteral("288")));
        QTest::newRow("another application")
            << file(with(crashHeader(), QStringLiteral("bundleID"), QStringLiteral("app.other")));
        QTest::newRow("no app_version") << file(without(crashHeader(), QStringLiteral("app_version")));
        QTest::newRow("no build_version") << file(without(crashHeader(), QStringLiteral("build_version")));
        QTest::newRow("header not JSON") << QByteArray("ostrane crashed\n{}");
        QTest::newRow("a frame without imageIndex")
            << crashFileBytes(crashHeader(),
                              with(crashBody(), QStringLiteral("lastExceptionBacktrace"),
                                   QJsonArray{QJsonObject{{QStringLiteral("imageOffset"), 1}}}));
        QTest::newRow("body cut short") << crashFileBytes(crashHeader(), crashBody()).chopped(20);
    }
    void rejectsWhatIsNotThisAppsReport()
    {
        QFETCH(QByteArray, bytes);
        QCOMPARE(CrashReport::parse(bytes, kCrashTime, crashBundleID()), std::nullopt);
    }

    void choosesFramesAndNamesImages_data()
    {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("frameCount");
        QTest::addColumn<QString>("image");
        QTest::addColumn<QString>("uuid");
        QTest::addColumn<qint64>("offset");

        QTest::newRow("faulting thread") << crashBody(4096) << 1 << "ostrane"
                                         << "ab12" << qint64(4096);
        QTest::newRow("empty exception backtrace falls back")
            << with(crashBody(7), QStringLiteral("lastExceptionBacktrace"), QJsonArray{}) << 1 << "ostrane"
            << "ab12" << qint64(7);
        QTest::newRow("exception backtrace first")
            << with(crashBody(7), QStringLiteral("lastExceptionBacktrace"),
                    QJsonArray{QJsonObject{{QStringLiteral("imageOffset"), 99}, {QStringLiteral("imageIndex"), -1}}})
            << 1 << "?" << QString() << qint64(99);
        QTest::newRow("faulting thread -1") << with(crashBody(), QStringLiteral("faultingThread"), -1) << 0 << ""
                                            << "" << qint64(0);
        QTest::newRow("faulting thread past the end")
            << with(crashBody(), QStringLiteral("faultingThread"), 1) << 0 << ""
            << "" << qint64(0);
        QTest::newRow("image without name")
            << with(crashBody(5), QStringLiteral("usedImages"),
                    QJsonArray{QJsonObject{{QStringLiteral("uuid"), QStringLiteral("cd34")}}})
            << 1 << "?"
            << "cd34" << qint64(5);
        QTest::newRow("image index past the images")
            << with(crashBody(5), QStringLiteral("usedImages"), QJsonArray{}) << 1 << "?" << QString() << qint64(5);
        QTest::newRow("300 frames send 128") << with(crashBody(), QStringLiteral("threads"),
                                                     QJsonArray{QJsonObject{{QStringLiteral("frames"), framesAt(300)}}})
                                             << 128 << "ostrane"
                                             << "ab12" << qint64(0);
    }
    void choosesFramesAndNamesImages()
    {
        QFETCH(QJsonObject, body);
        QFETCH(int, frameCount);
        QFETCH(QString, image);
        QFETCH(QString, uuid);
        QFETCH(qint64, offset);

        const auto report = CrashReport::parse(crashFileBytes(crashHeader(), body), kCrashTime, crashBundleID());
        QVERIFY(report);
        QCOMPARE(report->frames.size(), frameCount);
        if (frameCount == 0)
            return;
        const CrashReport::Frame &first = report->frames.constFirst();
        QCOMPARE(first.image, image);
        QCOMPARE(first.imageUUID.value_or(QString()), uuid);
        QCOMPARE(first.imageUUID.has_value(), !uuid.isNull());
        QCOMPARE(first.offset, offset);
    }

    void cutsTextsAndBuildsTheBody()
    {
        QJsonObject body = with(crashBody(), QStringLiteral("exception"),
                                QJsonObject{{QStringLiteral("signal"), QStringLiteral("SIGABRT")}});
        body.remove(QStringLiteral("modelCode"));
        // "é" written as e and a combining accent is one character of two code units.
        const QString accented = QStringLiteral("e\u0301").repeated(40);
        QJsonObject header =
            with(crashHeader(accented), QStringLiteral("build_version"), QStringLiteral("9").repeated(40));
        header.remove(QStringLiteral("os_version"));
        const auto report = CrashReport::parse(crashFileBytes(header, body), kCrashTime, crashBundleID());
        QVERIFY(report);
        QCOMPARE(report->appVersion, QStringLiteral("e\u0301").repeated(32));
        QCOMPARE(report->build, QStringLiteral("9").repeated(32));
        QCOMPARE(report->exception, QStringLiteral("(SIGABRT)"));

        const QJsonObject sent = JSONValue(report->uploadBody()).toJson().toObject();
        QCOMPARE(sent.value(QStringLiteral("app")).toString(), QStringLiteral("mac"));
        QCOMPARE(sent.value(QStringLiteral("os_version")).toString(), QString());
        QCOMPARE(sent.value(QStringLiteral("machine")).toString(), QString());
        QCOMPARE(sent.value(QStringLiteral("crashed_at")).toString(), QStringLiteral("2030-01-01T12:00:05Z"));
        const QJsonObject frame = sent.value(QStringLiteral("frames")).toArray().first().toObject();
        QCOMPARE(frame.value(QStringLiteral("image_uuid")).toString(), QStringLiteral("ab12"));
        QVERIFY(frame.contains(QStringLiteral("symbol")));
        QVERIFY(frame.value(QStringLiteral("symbol")).isNull());
        QCOMPARE(frame.value(QStringLiteral("offset")).toInteger(), 4096);
    }
};

OSTRANE_TEST_MAIN(CrashReportTest)
#include "tst_CrashReport.moc"
