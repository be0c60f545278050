#include "platform/files/FileChooserPortal.h"
#include "support/Await.h"
#include "support/TestRegistry.h"
#include "support/platform/FileChooser.h"

#include <QTest>

using namespace ostrane;
using namespace ostrane::test;

/// The file chooser portal's client against a stand-in portal on the run's private session
/// bus: what the portal was asked, and each way its panel can end.
class TestFileChooserPortal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void answers_data();
    void answers();
    void noPortalIsUnavailable();
};

void TestFileChooserPortal::answers_data()
{
    // No value means the panel was cancelled; a list holds the uris the chooser hands back.
    QTest::addColumn<std::optional<QStringList>>("uris");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QList<QUrl>>("files");
    QTest::newRow("two chosen") << std::optional(
        QStringList{u"file:///home/ann/a.png"_qs, u"file:///run/user/1000/doc/12ab/b%20c.gif"_qs})
                                << int(FileChooserPortal::Outcome::Chosen)
                                << QList<QUrl>{QUrl(u"file:///home/ann/a.png"_qs),
                                               QUrl::fromLocalFile(u"/run/user/1000/doc/12ab/b c.gif"_qs)};
    // The bracket is never closed, so QUrl can't parse the second uri. It alone is dropped, and
    // the outcome stays Chosen.
    QTest::newRow("one unreadable uri left out")
        << std::optional(QStringList{u"file:///home/ann/a.png"_qs, u"http://[x"_qs})
        << int(FileChooserPortal::Outcome::Chosen) << QList<QUrl>{QUrl(u"file:///home/ann/a.png"_qs)};
    QTest::newRow("cancelled") << std::optional<QStringList>() << int(FileChooserPortal::Outcome::Cancelled)
                               << QList<QUrl>{};
}

void TestFileChooserPortal::answers()
{
    QFETCH(std::optional<QStringList>, uris);
    QFETCH(int, outcome);
    QFETCH(QList<QUrl>, files);
    FileChooser chooser;
    QVERIFY(chooser.registered());
    chooser.uris = uris;
    FileChooserPortal portal(QDBusConnection::sessionBus(), chooser.service());
    // Each rule pairs a kind with a pattern: 1 goes with a MIME type, 0 with a glob.
    const FileFilter images{u"Images"_qs, {{1, u"image/png"_qs}, {0, u"*.gif"_qs}}};
    const FileChooserPortal::Answer answer =
        await(portal.openFiles(u"x11:4a0001b"_qs, u"Attach an image"_qs, images, true));
    QCOMPARE(int(answer.outcome), outcome);
    QCOMPARE(answer.files, files);

    // A failed QCOMPARE leaves the test, so constFirst() below isn't reached with an empty list.
    QCOMPARE(chooser.asked().size(), 1);
    const FileChooser::Asked &asked = chooser.asked().constFirst();
    QCOMPARE(asked.parentWindow, u"x11:4a0001b"_qs);
    QCOMPARE(asked.title, u"Attach an image"_qs);
    QVERIFY(asked.multiple);
    QCOMPARE(asked.filters, QList<FileFilter>{images});
    QVERIFY(asked.token.startsWith(u"ostrane_"_qs));
}

void TestFileChooserPortal::noPortalIsUnavailable()
{
    FileChooserPortal portal(QDBusConnection::sessionBus(), u"app.ostrane.test.NobodyHere"_qs);
    const FileChooserPortal::Answer answer =
        await(portal.openFiles({}, u"Attach an image"_qs, FileFilter{u"Images"_qs, {{1, u"image/png"_qs}}}, false));
    // Unavailable is kept apart from Cancelled, though both come without files, so a caller can
    // tell the two cases apart.
    QCOMPARE(int(answer.outcome), int(FileChooserPortal::Outcome::Unavailable));
    QVERIFY(answer.files.isEmpty());
}

OSTRANE_TEST_MAIN(TestFileChooserPortal)
#include "tst_FileChooserPortal.moc"
