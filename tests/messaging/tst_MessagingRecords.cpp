/*
 * Checks how the messaging records are decoded from JSON and what the decoded records answer. Most
 * tests take a good body from the JSON builders, change one key, and decode it from bytes. The
 * strict decoding table pairs each body with the record type to decode and whether that must
 * succeed. The remaining tests cover reading a flat thread, the exact texts of views, equality of
 * summaries, the choice of the texted number, and saved replies.
 */
#include "MessagingJson.h"
#include "messaging/records/MessageThread.h"
#include "messaging/records/MessagingView.h"
#include "messaging/records/SavedReply.h"
#include "messaging/records/ThreadPage.h"
#include "support/TestRegistry.h"

#include <QJsonDocument>
#include <QTest>

using namespace ostrane;
using namespace ostrane::test;

namespace {

QByteArray bytesOf(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Turns the decoder's exception into a yes or no that a data row can state. Only DecodeError
// counts as a refusal; any other exception passes through and is not mistaken for one.
template<typename T>
bool decodesAs(const QJsonObject &object)
{
    try {
        (void)json::decodeBytes<T>(bytesOf(object));
        return true;
    } catch (const DecodeError &) {
        return false;
    }
}

} // namespace

/// The messaging records are read strictly: a missing, null or mistyped required key fails the
/// whole reply; only a thread's notes have a default.
class TestMessagingRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each variant is a copy of a good body with one thing changed. Copies of a QJsonObject are
    // independent, so removing a key from one leaves the good body intact for the next row.
    void strictDecoding_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<bool>("decodes");

        QJsonObject thread = threadJson(u"T1"_qs, {textJson(u"m1"_qs, u"T1"_qs, u"inbound"_qs)});
        QTest::newRow("thread") << u"thread"_qs << thread << true;
        QJsonObject noNotes = thread;
        noNotes.remove(u"notes"_qs);
        QTest::newRow("thread without notes") << u"thread"_qs << noNotes << true;
        QJsonObject nullNotes = thread;
        nullNotes.insert(u"notes"_qs, QJsonValue::Null);
        QTest::newRow("thread with null notes") << u"thread"_qs << nullNotes << true;
        QJsonObject noMessages = thread;
        noMessages.remove(u"messages"_qs);
        QTest::newRow("thread without messages") << u"thread"_qs << noMessages << false;
        QJsonObject noSummaryKey = thread;
        // The key sits at the top level of the thread, beside messages, because the summary is not
        // nested. A thread must therefore fail for a missing summary key just as a page entry
        // would.
        noSummaryKey.remove(u"pinned"_qs);
        QTest::newRow("thread missing a summary key") << u"thread"_qs << noSummaryKey << false;
        QJsonObject badText = threadJson(u"T1"_qs, {textJson(u"m1"_qs, u"T1"_qs, u"inbound"_qs)});
        QJsonObject text = textJson(u"m2"_qs, u"T1"_qs, u"outbound"_qs);
        text.remove(u"media"_qs);
        // Reading a nested array gives a copy, so the changed list has to be inserted again. The
        // first text is complete and the second lacks media: one bad text is enough to refuse
        // both.
        badText.insert(u"messages"_qs, QJsonArray{badText.value(u"messages"_qs).toArray().first(), text});
        QTest::newRow("one text without media fails the thread") << u"thread"_qs << badText << false;

        const QJsonObject page = pageJson({summaryJson(u"T1"_qs)});
        QTest::newRow("page") << u"page"_qs << page << true;
        QJsonObject noPinned = page;
        noPinned.remove(u"pinned"_qs);
        QTest::newRow("page without pinned") << u"page"_qs << noPinned << false;
        QJsonObject noCounts = page;
        noCounts.remove(u"counts"_qs);
        QTest::newRow("page without counts") << u"page"_qs << noCounts << false;
        QJsonObject nullStatus = page;
        QJsonObject summary = summaryJson(u"T2"_qs);
        summary.insert(u"status"_qs, QJsonValue::Null);
        // The fault lies one level down, in a page entry, and still fails the whole page.
        nullStatus.insert(u"data"_qs, QJsonArray{summary});
        QTest::newRow("page with a null status") << u"page"_qs << nullStatus << false;

        QJsonObject numbers = numbersJson({numberJson(u"d1"_qs, u"+14805550100"_qs)});
        QJsonArray list = numbers.value(u"data"_qs).toArray();
        QJsonObject number = list.first().toObject();
        number.insert(u"friendly_name"_qs, QJsonValue::Null);
        numbers.insert(u"data"_qs, QJsonArray{number});
        QTest::newRow("number with null friendly name") << u"numbers"_qs << numbers << true;
        // The null friendly name is still in place, but the row above shows that it decodes, so
        // the refusal here comes from 1.5 not being a whole number.
        number.insert(u"unread"_qs, 1.5);
        numbers.insert(u"data"_qs, QJsonArray{number});
        QTest::newRow("number with a fractional count") << u"numbers"_qs << numbers << false;
    }

    void strictDecoding()
    {
        QFETCH(QString, record);
        QFETCH(QJsonObject, json);
        QFETCH(bool, decodes);
        // Any name other than thread or page is decoded as the number list, so a new record type
        // needs its own branch before rows can use it.
        if (record == u"thread")
            QCOMPARE(decodesAs<MessageThread>(json), decodes);
        else if (record == u"page")
            QCOMPARE(decodesAs<ThreadPage>(json), decodes);
        else
            QCOMPARE(decodesAs<MessagingNumbers>(json), decodes);
    }

    void threadReadsTheFlatObject()
    {
        QJsonObject json = threadJson(
            u"T1"_qs, {textJson(u"m2"_qs, u"T1"_qs, u"outbound"_qs), textJson(u"m1"_qs, u"T1"_qs, u"inbound"_qs)});
        json.insert(u"next_cursor"_qs, u"c1"_qs);
        json.insert(u"reply_blocked"_qs, u"messaging_opted_out"_qs);
        json.insert(u"notes"_qs, QJsonArray{noteJson(u"n1"_qs, u"T1"_qs)});
        const MessageThread thread = json::decodeBytes<MessageThread>(bytesOf(json));
        QCOMPARE(thread.summary.id, u"T1"_qs);
        QCOMPARE(thread.messages.size(), 2);
        QCOMPARE(thread.notes.size(), 1);
        QCOMPARE(thread.next_cursor, u"c1"_qs);
        QCOMPARE(thread.reply_blocked, u"messaging_opted_out"_qs);
        // The texts are listed newest first, so the search passes over the outbound m2 and stops
        // at m1.
        QCOMPARE(thread.latestInbound()->id, u"m1"_qs);
    }

    void viewsMatchTheirRawTextsExactly()
    {
        QCOMPARE(json::Codec<MessagingView>::decode(u"mine"_qs), MessagingView::mine);
        QCOMPARE(json::enumText(MessagingView::unassigned), u"unassigned"_qs);
        // The match is case-sensitive, and an unknown text throws instead of falling back to some
        // view.
        QVERIFY_THROWS_EXCEPTION(DecodeError, json::Codec<MessagingView>::decode(u"Open"_qs));
    }

    void summariesCompareEveryField()
    {
        // Two fields are changed one at a time, and each change alone must make the summaries
        // differ. Decoding the same body again must give an equal one, so the inequality is not
        // simply constant.
        const auto summary = json::decodeBytes<ThreadSummary>(bytesOf(summaryJson(u"T1"_qs)));
        ThreadSummary matched = summary;
        matched.match = SearchMatch{u"m1"_qs, u"hi"_qs};
        QVERIFY(matched != summary);
        ThreadSummary pinned = summary;
        pinned.pinned = !summary.pinned;
        QVERIFY(pinned != summary);
        QCOMPARE(json::decodeBytes<ThreadSummary>(bytesOf(summaryJson(u"T1"_qs))), summary);
    }

    void textedNumber_data()
    {
        // The two lists run in parallel: entry i of each describes text i. In the first row text 0
        // is outbound on d1 and text 1 is inbound on d2, so d2 is expected, although a later
        // inbound text used d1.
        QTest::addColumn<QStringList>("directions");
        QTest::addColumn<QStringList>("didIds");
        QTest::addColumn<QString>("expected");
        QTest::newRow("first inbound text") << QStringList{u"outbound"_qs, u"inbound"_qs, u"inbound"_qs}
                                            << QStringList{u"d1"_qs, u"d2"_qs, u"d1"_qs} << u"d2"_qs;
        QTest::newRow("all outbound: the first text")
            << QStringList{u"outbound"_qs, u"outbound"_qs} << QStringList{u"d1"_qs, u"d2"_qs} << u"d1"_qs;
        QTest::newRow("no texts") << QStringList{} << QStringList{} << QString();
        // The text points to d9, which is not among the known numbers, so no number is returned,
        // not some other one.
        QTest::newRow("unknown number") << QStringList{u"inbound"_qs} << QStringList{u"d9"_qs} << QString();
    }

    void textedNumber()
    {
        QFETCH(QStringList, directions);
        QFETCH(QStringList, didIds);
        QFETCH(QString, expected);
        MessageThread thread;
        // Both lists must be equally long, since the length of directions alone bounds the loop
        // that reads didIds.
        for (qsizetype i = 0; i < directions.size(); ++i) {
            Message message;
            message.id = u"m"_qs + QString::number(i);
            message.direction = directions.at(i);
            message.did_id = didIds.at(i);
            thread.messages.append(message);
        }
        const QList<MessagingNumber> numbers{{u"d1"_qs, u"+14805550100"_qs, {}, u"two_way"_qs, true, 0},
                                             {u"d2"_qs, u"+14805550101"_qs, {}, u"two_way"_qs, true, 0}};
        const std::optional<MessagingNumber> texted = thread.textedNumber(numbers);
        // No number is compared as an empty string, which is how the rows without a result write
        // it.
        QCOMPARE(texted ? texted->id : QString(), expected);
    }

    void savedRepliesNeedEveryKey()
    {
        QCOMPARE(json::decodeBytes<SavedReply>(R"({"id":"s1","name":"Hi","body":"Hello"})").body, u"Hello"_qs);
        QVERIFY_THROWS_EXCEPTION(DecodeError, json::decodeBytes<SavedReply>(R"({"id":"s1","name":"Hi"})"));
    }
};

// Supplies the program's entry point. The moc file included after it is needed because the
// Q_OBJECT class is declared in this source file and not in a header.
OSTRANE_TEST_MAIN(TestMessagingRecords)
#include "tst_MessagingRecords.moc"
