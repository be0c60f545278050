/*
 * Exercises the fax models directly, with no server or session. Limits are decoded from literal
 * JSON, attachments are copied and altered, and a draft and a photo source are watched through
 * what they leave behind when replaced, closed or destroyed. The tests share no state, so their
 * order does not matter.
 */
#include "dialer/fax/FaxAttachment.h"
#include "dialer/fax/FaxImportDraft.h"
#include "dialer/fax/FaxPhotoSource.h"
#include "dialer/fax/FaxSendLimits.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace ostrane;

/// The fax sending models: limits decoded strictly, attachments compared whole, a draft that
/// drops stale preparations, and a photo folder that goes with its source.
class TestFaxModels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void limits();
    void attachments();
    void draft();
    void photoFolder();
};

void TestFaxModels::limits()
{
    const auto limits =
        json::decodeBytes<FaxSendLimits>(R"({"max_files": 10, "max_total_bytes": 900, "max_total_pages": 50})");
    QCOMPARE(limits, (FaxSendLimits{10, 900, 50}));
    // A missing key is an error, not a zero limit, and a fraction such as 1.5 is refused instead
    // of being cut to 1.
    QVERIFY_THROWS_EXCEPTION(DecodeError,
                             json::decodeBytes<FaxSendLimits>(R"({"max_files": 10, "max_total_bytes": 900})"));
    QVERIFY_THROWS_EXCEPTION(
        DecodeError,
        json::decodeBytes<FaxSendLimits>(R"({"max_files": 1.5, "max_total_bytes": 900, "max_total_pages": 5})"));
}

void TestFaxModels::attachments()
{
    const FaxAttachment a{QUuid::createUuid(), u"scan.pdf"_qs, "%PDF", QDateTime::fromSecsSinceEpoch(1)};
    // The copy keeps the same id, name and bytes, so the modified time alone decides the
    // comparisons below.
    FaxAttachment b = a;
    QCOMPARE(a, b);
    b.modified = QDateTime::fromSecsSinceEpoch(2);
    QVERIFY(a != b);
    b.modified.reset();
    QVERIFY(a != b);
}

void TestFaxModels::draft()
{
    FaxImportDraft draft(FaxSendLimits{2, 100, 5});
    QSignalSpy files(&draft, &FaxImportDraft::filesChanged);
    const auto [first, firstGeneration] = draft.beginPreparation();
    // Starting a second preparation cancels the first token and makes its generation stale, so a
    // late result can be told apart.
    const auto [second, secondGeneration] = draft.beginPreparation();
    QVERIFY(first.isCancelled() && !second.isCancelled());
    QVERIFY(!draft.isCurrent(firstGeneration) && draft.isCurrent(secondGeneration));
    draft.setFiles({FaxAttachment{QUuid::createUuid(), u"a.pdf"_qs, "x", std::nullopt}});
    // Setting an equal list again emits nothing, which leaves the count at 1.
    draft.setFiles(draft.files());
    QCOMPARE(files.size(), 1);
    draft.close();
    QVERIFY(second.isCancelled() && !draft.isCurrent(secondGeneration));

    // Declared outside the block so that the token outlives its draft and can show that destroying
    // the draft cancels it.
    CancellationToken running;
    {
        FaxImportDraft dropped(FaxSendLimits{});
        running = dropped.beginPreparation().first;
    }
    QVERIFY(running.isCancelled());
}

void TestFaxModels::photoFolder()
{
    QTemporaryDir base;
    const QString folder = base.filePath(u"photo"_qs);
    QVERIFY(QDir().mkpath(folder + u"/inner"_qs));
    QFile file(folder + u"/inner/p.jpg"_qs);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    {
        // The source's destructor removes the whole folder, the nested one included, not just the
        // photo.
        const FaxPhotoSource source(file.fileName(), folder);
    }
    QVERIFY(!QDir(folder).exists());
    // A folder already gone is no failure.
    const FaxPhotoSource gone(file.fileName(), folder);
}

OSTRANE_TEST_MAIN(TestFaxModels)
#include "tst_FaxModels.moc"
