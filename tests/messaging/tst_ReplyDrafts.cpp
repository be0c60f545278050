/*
 * Exercises the store of unsent replies through its public calls alone: set text or images, take a
 * draft with sending(), change or settle it, then report it with forgetSent(). Each test builds
 * its own ReplyDrafts, so no state passes between them. Two things are watched throughout: the
 * optional idempotency key, compared before and after an edit, and the signals, counted by spies
 * attached once the setup is over. The last test needs no store and checks the blank rule on a
 * bare ReplyDraft, one data row at a time.
 */
#include "foundation/core/Errors.h"
#include "messaging/store/ReplyDrafts.h"
#include "support/TestRegistry.h"

#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace ostrane;

/// The unsent replies by thread: the idempotency key lives exactly as long as what it would
/// send stays the same, and an accepted send takes its draft only when nothing changed since.
class TestReplyDrafts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each case starts from a new store holding "Hi" and one image with its key already handed
    // out, so the edit under test is the only thing that can move the key.
    void theKeyLivesWhileWhatItSendsStays()
    {
        const MessageImage photo{QUuid::createUuid(), u"a.png"_qs, u"image/png"_qs, QByteArray("PNG")};
        // The second image has the same bytes and type as the first, but its own id and name.
        const QList<MessageImage> both{photo, {QUuid::createUuid(), u"b.png"_qs, u"image/png"_qs, QByteArray("PNG")}};
        const QString thread = u"T1"_qs;
        struct Case {
            const char *name;
            // The edits capture the locals by reference, which holds because they run before this
            // function returns.
            std::function<void(ReplyDrafts &)> edit;
            bool keepsKey;
            // Not simply the reverse of keepsKey: an edit to T2 is told, yet leaves the key of T1
            // alone.
            bool told;
        };
        const QList<Case> cases{
            {"the same text", [&](ReplyDrafts &d) { d.setText(thread, u"Hi"_qs); }, true, false},
            {"the same images", [&](ReplyDrafts &d) { d.setImages(thread, {photo}); }, true, false},
            {"another thread", [&](ReplyDrafts &d) { d.setText(u"T2"_qs, u"Yo"_qs); }, true, true},
            {"a letter more", [&](ReplyDrafts &d) { d.setText(thread, u"Hi!"_qs); }, false, true},
            {"the text emptied", [&](ReplyDrafts &d) { d.setText(thread, QString()); }, false, true},
            {"two images", [&](ReplyDrafts &d) { d.setImages(thread, both); }, false, true},
            {"the image removed", [&](ReplyDrafts &d) { d.setImages(thread, {}); }, false, true},
            {"another From number", [&](ReplyDrafts &d) { d.dropKey(thread); }, false, true},
        };
        for (const Case &each : cases) {
            ReplyDrafts drafts;
            drafts.setText(thread, u"Hi"_qs);
            drafts.setImages(thread, {photo});
            const ReplyDraft first = drafts.sending(thread);
            // Without a key here, the comparisons below could pass by matching one empty optional
            // with another.
            QVERIFY(first.key);
            QCOMPARE(drafts.sending(thread).key, first.key); // an unfinished attempt's key again
            // Attached after the setup, so the signals of the first setText() and setImages() are
            // not counted.
            QSignalSpy changed(&drafts, &ReplyDrafts::changed);
            each.edit(drafts);
            // The key has to be read before the next sending(), which hands out a key again where
            // an edit has dropped it.
            QVERIFY2(drafts.key(thread).has_value() == each.keepsKey, each.name);
            QVERIFY2(changed.isEmpty() != each.told, each.name); // only a change is told
            QVERIFY2((drafts.sending(thread).key == first.key) == each.keepsKey, each.name);
        }
    }

    // A refused setImages() must throw before it touches the draft: the one image and the key from
    // before both have to survive the two refusals.
    void imagesOverALimitChangeNothing()
    {
        ReplyDrafts drafts;
        const auto image = [](qsizetype bytes) {
            return MessageImage{QUuid::createUuid(), u"a.png"_qs, u"image/png"_qs, QByteArray(bytes, 'x')};
        };
        drafts.setImages(u"T1"_qs, {image(1)});
        const std::optional<QString> key = drafts.sending(u"T1"_qs).key;
        // Four images of one byte each come to 4 bytes together, so it is their count that is
        // refused here, and in the next call the size of a single image.
        QVERIFY_THROWS_EXCEPTION(ValidationError, drafts.setImages(u"T1"_qs, {image(1), image(1), image(1), image(1)}));
        QVERIFY_THROWS_EXCEPTION(ValidationError, drafts.setImages(u"T1"_qs, {image(512'001)}));
        QCOMPARE(drafts.images(u"T1"_qs).size(), 1);
        QCOMPARE(drafts.key(u"T1"_qs), key);
    }

    // T1 loses only its key while the send is out, T2 gets a new text. Acceptance therefore
    // removes T1 and leaves T2, which shows that the content decides and not the key.
    void anAcceptedSendTakesOnlyAnUnchangedDraft()
    {
        ReplyDrafts drafts;
        drafts.setText(u"T1"_qs, u"On my way"_qs);
        drafts.setText(u"T2"_qs, u"Tomorrow"_qs);
        // Both drafts are held by value, so they still show what went out after the store is
        // edited.
        const ReplyDraft one = drafts.sending(u"T1"_qs);
        const ReplyDraft two = drafts.sending(u"T2"_qs);
        drafts.dropKey(u"T1"_qs); // another From number while it was out: still what went
        drafts.setText(u"T2"_qs, u"Tomorrow at 9"_qs);
        drafts.forgetSent(u"T1"_qs, one);
        drafts.forgetSent(u"T2"_qs, two);
        QVERIFY(!drafts.contains(u"T1"_qs));
        QCOMPARE(drafts.text(u"T2"_qs), u"Tomorrow at 9"_qs);
        // The edit dropped the key that went out with "Tomorrow", so the longer text cannot be
        // sent under it.
        QCOMPARE(drafts.key(u"T2"_qs), std::nullopt);

        QSignalSpy changed(&drafts, &ReplyDrafts::changed);
        // T2 is the one draft left at this point, and clearing it is told once.
        drafts.clear();
        QVERIFY(!drafts.contains(u"T2"_qs));
        QCOMPARE(changed.size(), 1);
    }

    // Walks drafts in different states through unsent(): edited while out, settled without being
    // accepted, blank, and restored from an earlier run.
    void whatOutlivesTheRun()
    {
        ReplyDrafts drafts;
        drafts.setText(u"typed"_qs, u"Only typed"_qs);
        drafts.setText(u"out"_qs, u"On its way"_qs);
        drafts.sending(u"out"_qs);
        drafts.setText(u"out"_qs, u"On its way, edited"_qs); // the edit drops the key, not the send
        drafts.setText(u"tried"_qs, u"Failed once"_qs);
        const std::optional<QString> triedKey = drafts.sending(u"tried"_qs).key;
        // Settling ends the attempt but not the draft: "tried" is unchanged since it went out, so
        // it stays in unsent() with the same key.
        drafts.settled(u"tried"_qs);
        drafts.setText(u"blank"_qs, u"  "_qs);
        // Going through sending() does not make a blank draft worth keeping: "blank" is absent
        // from the set expected below.
        drafts.sending(u"blank"_qs);
        drafts.restore({{u"back"_qs, ReplyDraft{u"From the last run"_qs, {}, u"K-1"_qs}},
                        {u"typed"_qs, ReplyDraft{u"Kept over what was typed"_qs, {}, std::nullopt}}});

        const QHash<QString, ReplyDraft> unsent = drafts.unsent();
        // The inner parentheses keep the commas of the braced list from being read as further
        // macro arguments.
        QCOMPARE(QSet<QString>(unsent.keyBegin(), unsent.keyEnd()),
                 (QSet<QString>{u"out"_qs, u"tried"_qs, u"back"_qs, u"typed"_qs}));
        QCOMPARE(unsent.value(u"out"_qs).text, u"On its way, edited"_qs);
        QCOMPARE(unsent.value(u"tried"_qs).key, triedKey);
        QCOMPARE(unsent.value(u"back"_qs).key, u"K-1"_qs);
        drafts.settled(u"out"_qs);
        QVERIFY(!drafts.unsent().contains(u"out"_qs)); // answered, and what stays was never sent

        // A reply brought back goes once sent, and says so; others are not of the last run.
        QSignalSpy sent(&drafts, &ReplyDrafts::restoredSent);
        // This draft matches the stored one and is accepted, but it was written in this run, so
        // restoredSent stays silent.
        drafts.forgetSent(u"tried"_qs, drafts.draft(u"tried"_qs));
        QCOMPARE(sent.size(), 0);
        drafts.forgetSent(u"back"_qs, drafts.sending(u"back"_qs));
        QCOMPARE(sent.size(), 1);
        // "back" left the restored drafts when its send was accepted, while "typed" has not been
        // sent and remains.
        QCOMPARE(drafts.restored().keys(), QList<QString>{u"typed"_qs});
        drafts.clear();
        QVERIFY(drafts.unsent().isEmpty() && drafts.restored().isEmpty());
    }

    // A draft is blank when its text holds nothing but whitespace and it has no image. One letter
    // or one image is enough to make it count, as the last three rows show.
    void blankDrafts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("withImage");
        QTest::addColumn<bool>("blank");
        QTest::newRow("nothing") << QString() << false << true;
        QTest::newRow("blanks and line breaks") << u" \n\t "_qs << false << true;
        QTest::newRow("a letter") << u" k "_qs << false << false;
        QTest::newRow("an image alone") << QString() << true << false;
        QTest::newRow("blanks with an image") << u"  "_qs << true << false;
    }

    void blankDrafts()
    {
        QFETCH(QString, text);
        QFETCH(bool, withImage);
        QFETCH(bool, blank);
        ReplyDraft draft{text, {}, std::nullopt};
        if (withImage)
            draft.images.append({QUuid::createUuid(), u"a.gif"_qs, u"image/gif"_qs, QByteArray("GIF89a")});
        QCOMPARE(draft.isBlank(), blank);
    }
};

OSTRANE_TEST_MAIN(TestReplyDrafts)
#include "tst_ReplyDrafts.moc"
