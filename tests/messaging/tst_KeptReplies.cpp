/*
 * Checks that unsent replies survive on disk between runs, using a real file that the tests also
 * inspect and corrupt directly. One test writes and reads for several owners, one feeds the reader
 * damaged bytes, and the last runs a whole store: the kept replies are handed over before start,
 * come back as drafts, and leave the disk once sent. The tests share one file path, so they depend
 * on the cleanup that runs after each test function and data row.
 */
#include "MessagingStand.h"
#include "messaging/store/KeptReplies.h"
#include "support/Await.h"
#include "support/TestRegistry.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace ostrane;
using namespace ostrane::test;

namespace {

const QString kKeptFolder = QStringLiteral("unsent-test");
// Every permission bit for group and others. Masking a file's permissions with it must leave
// nothing; the owner's own bits are left out because they may be set.
constexpr QFile::Permissions kNotOwner =
    QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;

// Each call builds a new object for the same file, so a test can plant, inspect or remove the file
// apart from the object it handed to KeptReplies.
PrivateDataFile keptFile()
{
    return PrivateDataFile(kKeptFolder, QStringLiteral("replies.json"));
}

} // namespace

/// The replies still unsent when the app ends, in a file of the person's alone: read back for
/// their user and account only, dropped when the file cannot be read, and gone from the disk once
/// the next run has sent them.
class TestKeptReplies : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { keptFile().remove(); }

    void keptForTheirOwnerInAFileOfTheirOwn()
    {
        const KeptReplies kept(keptFile());
        const KeptOwner ana{u"u1"_qs, u"t1"_qs};
        const KeptOwner otherAccount{u"u1"_qs, u"t2"_qs};
        // The length is given because the picture holds a zero byte: measured as a C string it
        // would end after 8 bytes. The 16 bytes are the literal's 15 characters and its closing
        // zero.
        const QByteArray picture("\x89PNG\r\n\x1a\n\0binary", 16);
        const ReplyDraft withImage{u"See the map"_qs,
                                   {{QUuid::createUuid(), u"map.png"_qs, u"image/png"_qs, picture}},
                                   u"7C0A1B2E-0000-4000-8000-00000000000A"_qs};
        kept.keep(ana, {{u"T1"_qs, withImage}, {u"T2"_qs, ReplyDraft{u"No key yet"_qs, {}, std::nullopt}}});
        // Same user, other account: this second call must add to the file and not replace what was
        // kept for ana.
        kept.keep(otherAccount, {{u"T9"_qs, ReplyDraft{u"Elsewhere"_qs, {}, std::nullopt}}});

        const QFileInfo file(keptFile().path());
        QVERIFY(file.exists());
        QCOMPARE(file.permissions() & kNotOwner, QFile::Permissions());
        QCOMPARE(QFileInfo(file.path()).permissions() & kNotOwner, QFile::Permissions());

        const QHash<QString, ReplyDraft> back = kept.read(ana);
        QCOMPARE(back.size(), 2);
        QCOMPARE(back.value(u"T1"_qs).text, withImage.text);
        QCOMPARE(back.value(u"T1"_qs).key, withImage.key);
        QCOMPARE(back.value(u"T1"_qs).images.size(), 1);
        QCOMPARE(back.value(u"T1"_qs).images.first().data, picture);
        QCOMPARE(back.value(u"T1"_qs).images.first().mimeType, u"image/png"_qs);
        QCOMPARE(back.value(u"T2"_qs).key, std::nullopt);
        // Same account, other user. An owner matches only when both ids do.
        QCOMPARE(kept.read(KeptOwner{u"u2"_qs, u"t1"_qs}).size(), 0);

        // Keeping nothing for one owner leaves the other's; nothing for anyone, no file.
        kept.keep(ana, {});
        QCOMPARE(kept.read(otherAccount).keys(), QList<QString>{u"T9"_qs});
        kept.keep(otherAccount, {});
        QVERIFY(!QFile::exists(keptFile().path()));
    }

    void aFileThatCannotBeReadIsDropped_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not JSON") << QByteArray("{\"user_id\": ");
        QTest::newRow("not a list") << QByteArray("{}");
        // The entry has no thread_id, so there is no thread to offer the reply in.
        QTest::newRow("a member missing") << QByteArray(R"([{"user_id":"u1","tenant_id":"t1","text":"Hi"}])");
        QTest::newRow("image bytes not base64")
            << QByteArray(R"([{"user_id":"u1","tenant_id":"t1","thread_id":"T1","text":"Hi",)"
                          R"("images":[{"name":"a.png","mime_type":"image/png","data":"%%%"}]}])");
    }

    void aFileThatCannotBeReadIsDropped()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(keptFile().write(bytes));
        const KeptReplies kept(keptFile());
        // The expected warning has to be announced before the read that logs it. It is also a
        // check: the test fails if the message never comes.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(u"^the kept replies could not be read and were dropped"_qs));
        QVERIFY(kept.read(KeptOwner{u"u1"_qs, u"t1"_qs}).isEmpty());
        QVERIFY(!QFile::exists(keptFile().path()));
    }

    void theNextRunOffersTheReplyAndSendsItUnderItsKey()
    {
        MessagingStand s;
        auto kept = std::make_shared<KeptReplies>(keptFile());
        const QString key = u"0B5E0C1A-1111-4222-8333-444455556666"_qs;
        kept->keep(KeptOwner{u"u1"_qs, u"t1"_qs},
                   {{u"T1"_qs, ReplyDraft{u"Running late"_qs, {}, key}},
                    {u"T2"_qs, ReplyDraft{u"Later"_qs, {}, std::nullopt}}});
        // The kept replies are handed over before start, and the drafts are checked straight after
        // it with no wait, so they must be filled in by the time start returns.
        s.store->setKeptReplies(kept);
        s.store->start(s.fixture.session.get());
        QCOMPARE(s.store->drafts().text(u"T1"_qs), u"Running late"_qs);
        QCOMPARE(s.store->drafts().key(u"T1"_qs), key);

        await(s.store->openThread(u"T1"_qs));
        s.fixture.server.route("POST", MessagingStand::path("conversations/T1/messages"),
                               StubResponse::data(textJson(u"m9"_qs, u"T1"_qs, u"outbound"_qs)));
        await(s.store->sendReply(u"d1"_qs));
        const QList<RecordedRequest> posts =
            s.fixture.server.requestsTo("POST", MessagingStand::path("conversations/T1/messages"));
        QCOMPARE(posts.size(), 1);
        // The key read from disk goes out unchanged as the header, so a reply first tried in an
        // earlier run is repeated under the same key.
        QCOMPARE(posts.first().header("Idempotency-Key"), key.toUtf8());
        // The sent one is gone from the disk; the other is still offered.
        QCOMPARE(kept->read(KeptOwner{u"u1"_qs, u"t1"_qs}).keys(), QList<QString>{u"T2"_qs});
        // T1 has been sent, so T2 is the one reply left to count.
        QCOMPARE(s.store->keepUnsent(), 1);
        // A sign-out empties the store, not the disk: the replies wait for their owner.
        s.store->reset();
        QCOMPARE(kept->read(KeptOwner{u"u1"_qs, u"t1"_qs}).size(), 1);
    }
};

OSTRANE_TEST_MAIN(TestKeptReplies)
#include "tst_KeptReplies.moc"
