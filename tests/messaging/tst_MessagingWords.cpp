/*
 * Checks the functions that turn messaging data into the words, groups and order shown on screen,
 * with no server, session or store involved. Most tests are tables: a _data function names the
 * rows, and QtTest runs the function of the same name once per row, which builds the small object
 * needed and compares one result. The current time, the time zone and the known numbers are passed
 * in as arguments, so the expected words do not depend on the day or the machine. The default
 * locale is the one piece of global state, and the tests that depend on it set it themselves.
 */
#include "foundation/api/APIError.h"
#include "foundation/core/Errors.h"
#include "messaging/words/MessagingWords.h"
#include "messaging/words/ThreadGroups.h"
#include "messaging/words/TimelineEntry.h"
#include "support/TestRegistry.h"

#include <QTest>

using namespace ostrane;

namespace {

// The time doubles as the id, so each thread in a list can be told apart without naming it
// separately.
ThreadSummary oneThread(const QString &lastMessageAt)
{
    ThreadSummary summary;
    summary.id = lastMessageAt;
    summary.last_message_at = lastMessageAt;
    return summary;
}

// Takes the four values that the preview wording depends on. The id, number and time are fixed
// because no row varies them.
MessagePreview preview(const QString &body, qint64 attachments, const QString &direction, bool automatic)
{
    return {u"p1"_qs, direction, automatic, body, attachments, u"d1"_qs, u"2030-01-01T11:00:00Z"_qs};
}

} // namespace

/// The words of the texting screens: status lines, refused sends, reply-from notes, thread
/// titles and previews, day groups in the account's zone, and the timeline's order.
class TestMessagingWords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void statusLines_data()
    {
        QTest::addColumn<QString>("direction");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("failureCode");
        QTest::addColumn<QString>("expected");
        // The direction is decided before the status: an inbound text shows nothing even when
        // marked failed.
        QTest::newRow("inbound shows nothing") << u"inbound"_qs << u"failed"_qs << QString() << QString();
        QTest::newRow("failed without a code")
            << u"outbound"_qs << u"failed"_qs << QString() << u"Failed \u00B7 It couldn't be sent"_qs;
        QTest::newRow("failed image") << u"outbound"_qs << u"failed"_qs << u"media_rejected"_qs
                                      << u"Failed \u00B7 The image was rejected"_qs;
        // A code without wording of its own falls back to the sentence used when there is no code,
        // so the person does not get to see the raw code.
        QTest::newRow("failed, unlisted code")
            << u"outbound"_qs << u"failed"_qs << u"weird"_qs << u"Failed \u00B7 It couldn't be sent"_qs;
        QTest::newRow("unconfirmed") << u"outbound"_qs << u"unconfirmed"_qs << QString()
                                     << u"May not have been sent"_qs;
        QTest::newRow("sending") << u"outbound"_qs << u"sending"_qs << QString() << u"Sending\u2026"_qs;
        // A status that the wording does not know gives an empty line and is not passed through as
        // it is.
        QTest::newRow("unknown status") << u"outbound"_qs << u"archived"_qs << QString() << QString();
    }

    void statusLines()
    {
        QFETCH(QString, direction);
        QFETCH(QString, status);
        QFETCH(QString, failureCode);
        QFETCH(QString, expected);
        Message message;
        message.direction = direction;
        message.status = status;
        // An empty column leaves failure_code unset, so those rows test a missing code and not one
        // that is present but empty.
        if (!failureCode.isEmpty())
            message.failure_code = failureCode;
        QCOMPARE(MessagingWords::failureText(message), expected);
    }

    void fileSizes_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("bytes") << qint64(999) << u"999 bytes"_qs;
        QTest::newRow("decimal kilobytes") << qint64(1200) << u"1.2 kB"_qs;
        // Units are decimal: 512,000 / 1000 gives 512.0. Dividing by 1024 would give 500.0
        // instead.
        QTest::newRow("the image limit") << qint64(512'000) << u"512.0 kB"_qs;
        QTest::newRow("megabytes, point not comma") << qint64(1'234'567) << u"1.2 MB"_qs;
    }

    void fileSizes()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, expected);
        // Worded in US English whatever locale the app runs under.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // German writes a decimal comma, so wording that followed the default locale would give
        // 1,2 kB for 1200 bytes.
        const QString text = MessagingWords::fileSizeText(bytes);
        // Put back before the comparison, because a failing QCOMPARE returns at once and the
        // German locale would stay on for the following rows.
        QLocale::setDefault(QLocale::c());
        QCOMPARE(text, expected);
    }

    void sendFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expected");
        // The status 413 has a sentence of its own, used in the last row. Here the known code is
        // more exact and is looked up first.
        QTest::newRow("codes win over statuses")
            << 413 << u"messaging_opted_out"_qs << u"They replied STOP and can't be texted until they text START."_qs;
        // A 503 without a known code would read as an uncertain send, like the 502 below. The code
        // says what happened, so its sentence is used.
        QTest::newRow("conflict") << 503 << u"submission_conflict"_qs
                                  << u"That send changed after it started. Press Send again."_qs;
        // After a server error the text may or may not have gone out. The words leave that open
        // and invite a second press, which repeats the same send.
        QTest::newRow("server error")
            << 502 << QString()
            << u"We couldn't tell whether it was sent. Press Send again: it won't be sent twice."_qs;
        QTest::newRow("rate limited")
            << 429 << u"messaging_rate_limited"_qs
            << u"Your account has sent 200 texts in the last hour. Try again in a little while."_qs;
        // The code is not a known one, so the status decides.
        QTest::newRow("too large") << 413 << u"other"_qs
                                   << u"The images are over 500 KB in total. Remove one and try again."_qs;
    }

    void sendFailures()
    {
        QFETCH(int, status);
        QFETCH(QString, code);
        QFETCH(QString, expected);
        std::optional<APIError::Detail> detail;
        // Without a code the error gets no detail at all, as when the server's answer holds
        // nothing to read one from.
        if (!code.isEmpty())
            detail = APIError::Detail{.code = code};
        const auto error = std::make_exception_ptr(APIError(status, detail));
        QCOMPARE(MessagingWords::sendFailureText(error), expected);
    }

    void otherFailuresKeepTheirOwnText()
    {
        // Out of time before the text went out: nothing was sent, and the person reads why.
        const auto network = std::make_exception_ptr(NetworkError(QNetworkReply::TimeoutError, u"timed out"_qs));
        // Being a NetworkError is not enough for the uncertain wording. This one does not say that
        // the text had left, so the plain reason is given.
        QCOMPARE(MessagingWords::sendFailureText(network),
                 u"The server took too long to answer. Try again in a moment."_qs);
        // A cancelled send has no sentence at all, so there is nothing to show for it.
        QCOMPARE(MessagingWords::sendFailureText(std::make_exception_ptr(CancelledError())), std::nullopt);
    }

    void replyFrom()
    {
        // The name of d1 has blanks around it, which the sentences below must not repeat. d2 has
        // no name, so it appears as its formatted number.
        const QList<MessagingNumber> numbers{
            {u"d1"_qs, u"+14805550100"_qs, u" Front desk\t"_qs, u"two_way"_qs, true, 0},
            {u"d2"_qs, u"+14805550101"_qs, {}, u"two_way"_qs, true, 0}};
        MessageThread thread;
        Message texted;
        texted.direction = u"inbound"_qs;
        texted.did_id = u"d1"_qs;
        thread.messages = {texted};
        using ReplyFrom = MessagingWords::ReplyFrom;
        // Nothing is chosen to reply from, so the note asks for a choice and its flag is set. The
        // other cases leave the flag false.
        QCOMPARE(MessagingWords::replyFromText(thread, numbers, std::nullopt),
                 (ReplyFrom{true, u"They texted Front desk, which can't send. Choose a number to reply from."_qs}));
        // Replying from the number they texted is the expected case and needs no note.
        QCOMPARE(MessagingWords::replyFromText(thread, numbers, u"d1"_qs), ReplyFrom{});
        QCOMPARE(MessagingWords::replyFromText(thread, numbers, u"d2"_qs),
                 (ReplyFrom{false, u"They texted Front desk. This reply comes from (480) 555-0101."_qs}));
        // d7 is not among the numbers, so there is nothing to name and the note stays empty.
        QCOMPARE(MessagingWords::replyFromText(thread, numbers, u"d7"_qs), ReplyFrom{});
        thread.messages.first().did_id = u"d9"_qs;
        // Now the number they texted is itself unknown. Even with nothing chosen, no sentence is
        // made up about it.
        QCOMPARE(MessagingWords::replyFromText(thread, numbers, std::nullopt), ReplyFrom{});
    }

    void northAmericanNumbers_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        // Everything but digits is dropped and ten are left, so +1 is put in front.
        QTest::newRow("ten with punctuation") << u"(480) 555-0123"_qs << u"+14805550123"_qs;
        QTest::newRow("eleven with spaces") << u"1 480 555 0123"_qs << u"+14805550123"_qs;
        QTest::newRow("twelve digits") << u"480555012345"_qs << QString();
        // Eleven digits are accepted when the first is the country code 1. This has the right
        // length but the wrong start.
        QTest::newRow("eleven starting with 2") << u"24805550123"_qs << QString();
        // These are digits to Unicode, and QChar::isDigit accepts them, but a number to dial must
        // consist of the ASCII ones.
        QTest::newRow("full-width digits")
            << u"\uFF14\uFF18\uFF10\uFF15\uFF15\uFF15\uFF10\uFF11\uFF12\uFF13"_qs << QString();
    }

    void northAmericanNumbers()
    {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        // The table has no column type for a missing value, so a refused number is turned into an
        // empty string for the comparison.
        QCOMPARE(MessagingWords::northAmericanNumber(typed).value_or(QString()), expected);
    }

    // Two conditions must hold together: the admin role and the tenant user type. The test starts
    // with both, breaks one at a time and ends with no user at all.
    void managers()
    {
        QuorvelUser user;
        user.role = Role::admin;
        user.user_type = u"tenant"_qs;
        QVERIFY(MessagingWords::isMessagingManager(user));
        user.user_type = u"partner"_qs;
        QVERIFY(!MessagingWords::isMessagingManager(user));
        user.user_type = u"tenant"_qs;
        user.role = Role::staff;
        QVERIFY(!MessagingWords::isMessagingManager(user));
        QVERIFY(!MessagingWords::isMessagingManager(std::nullopt));
    }

    void threadWording()
    {
        ThreadSummary summary;
        // The title follows the order of the participants. The first has an entry without any name
        // and shows as a formatted number, the second takes a name, and 72345 is no ten-digit
        // number and stays as it is.
        summary.participants = {u"+14805550123"_qs, u"+14805550124"_qs, u"72345"_qs};
        // Two entries share the number ending in 0124. The first one counts, and of its two names
        // Ana is preferred to WIRELESS CALLER.
        summary.participant_names = {CallerName{u"+14805550124"_qs, u"WIRELESS CALLER"_qs, u"Ana"_qs},
                                     CallerName{u"+14805550124"_qs, {}, u"Not this one"_qs},
                                     CallerName{u"+14805550123"_qs, {}, {}}};
        QCOMPARE(summary.title(), u"(480) 555-0123, Ana, 72345"_qs);
        QCOMPARE(summary.numberSubtitle(), std::nullopt); // a group
        QCOMPARE(summary.customerNumber(), std::nullopt);

        summary.participants = {u"+14805550124"_qs};
        // The title now shows the name Ana, so the number is worth a line of its own.
        QCOMPARE(summary.numberSubtitle(), u"(480) 555-0124"_qs);
        QCOMPARE(summary.customerNumber(), u"+14805550124"_qs);
        summary.participants = {u"+14805550123"_qs};
        QCOMPARE(summary.numberSubtitle(), std::nullopt); // no name: nothing more to say
        // The empty name is present, so it is used as it is and Caller does not take its place.
        summary.participant_names = {CallerName{u"+14805550123"_qs, u"Caller"_qs, u""_qs}};
        QCOMPARE(summary.participantName(u"+14805550123"_qs), QString()); // a present name, empty

        QCOMPARE(summary.assigneeText(u"u1"_qs), u"Unassigned"_qs);
        // The person's own id is compared first, so they read You and not their name.
        summary.assignee = MessagingPerson{u"u1"_qs, u"Ana Ruiz"_qs};
        QCOMPARE(summary.assigneeText(u"u1"_qs), u"You"_qs);
        // Only the first word of the name is shown. Leading and repeated blanks do not count as
        // words, so this gives Bo.
        summary.assignee = MessagingPerson{u"u2"_qs, u"  Bo   Lee "_qs};
        QCOMPARE(summary.assigneeText(u"u1"_qs), u"Bo"_qs);
        // A name made of blanks has no first word, so the thread reads as if nobody had it.
        summary.assignee = MessagingPerson{u"u2"_qs, u"   "_qs};
        QCOMPARE(summary.assigneeText(u"u1"_qs), u"Unassigned"_qs);
    }

    void previews_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<qint64>("attachments");
        QTest::addColumn<QString>("direction");
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<QString>("expected");
        QTest::newRow("inbound") << u"  See you \n"_qs << qint64(0) << u"inbound"_qs << false << u"See you"_qs;
        QTest::newRow("outbound") << u"Thanks"_qs << qint64(0) << u"outbound"_qs << false << u"You: Thanks"_qs;
        // An automatic text is outbound too, so this case has to be decided before the You prefix
        // is chosen.
        QTest::newRow("automatic") << u"Closed"_qs << qint64(0) << u"outbound"_qs << true
                                   << u"Automatic reply: Closed"_qs;
        // The body is blank once trimmed, so the attachments are worded instead, with singular and
        // plural kept apart.
        QTest::newRow("one image") << u" "_qs << qint64(1) << u"inbound"_qs << false << u"1 image"_qs;
        QTest::newRow("images") << QString() << qint64(3) << u"outbound"_qs << false << u"You: 3 images"_qs;
    }

    void previews()
    {
        QFETCH(QString, body);
        QFETCH(qint64, attachments);
        QFETCH(QString, direction);
        QFETCH(bool, automatic);
        QFETCH(QString, expected);
        ThreadSummary summary;
        // Checked before a last message is set: a thread without one has an empty preview.
        QCOMPARE(summary.previewText(), QString());
        summary.last_message = preview(body, attachments, direction, automatic);
        QCOMPARE(summary.previewText(), expected);
    }

    void dayGroups_data()
    {
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("at");
        QTest::addColumn<QString>("title");
        // Noon in Phoenix (UTC-7, no daylight time) on the days named.
        QTest::newRow("Monday: Saturday is older")
            << u"2030-01-07T19:00:00Z"_qs << u"2030-01-05T19:00:00Z"_qs << u"Older"_qs;
        // Sunday 6 January belongs to the week before, since weeks start on Monday. Yesterday is
        // tested ahead of the week, so it wins.
        QTest::newRow("Monday: yesterday")
            << u"2030-01-07T19:00:00Z"_qs << u"2030-01-06T19:00:00Z"_qs << u"Yesterday"_qs;
        // Six days back but still the same Monday-to-Sunday week. Three days back in the Sunday
        // row below is already older, so it is the week that decides and not the distance.
        QTest::newRow("Sunday: Monday before")
            << u"2030-01-13T19:00:00Z"_qs << u"2030-01-07T19:00:00Z"_qs << u"Earlier this week"_qs;
        QTest::newRow("Wednesday: Monday")
            << u"2030-01-09T19:00:00Z"_qs << u"2030-01-07T19:00:00Z"_qs << u"Earlier this week"_qs;
        QTest::newRow("Wednesday: Sunday before")
            << u"2030-01-09T19:00:00Z"_qs << u"2030-01-06T19:00:00Z"_qs << u"Older"_qs;
        // A server clock that runs ahead can date a text after now. It is grouped under Today, as
        // there is no title for the future.
        QTest::newRow("clock skew: tomorrow")
            << u"2030-01-09T19:00:00Z"_qs << u"2030-01-10T19:00:00Z"_qs << u"Today"_qs;
        // Text that cannot be read as a time falls into the last group, so the thread stays in the
        // list.
        QTest::newRow("unreadable") << u"2030-01-09T19:00:00Z"_qs << u"yesterday"_qs << u"Older"_qs;
        // 23:30 in Phoenix the evening before is already the same date in UTC.
        QTest::newRow("the account's zone")
            << u"2030-01-09T19:00:00Z"_qs << u"2030-01-09T06:30:00Z"_qs << u"Yesterday"_qs;
    }

    void dayGroups()
    {
        QFETCH(QString, now);
        QFETCH(QString, at);
        QFETCH(QString, title);
        const QTimeZone phoenix("America/Phoenix");
        const QDateTime instant = QDateTime::fromString(now, Qt::ISODate);
        QCOMPARE(ThreadGroups::dayTitle(at, phoenix, instant), title);
    }

    // A new group starts whenever the title changes from one thread to the next. The list is not
    // sorted or gathered, so the same title can come up twice.
    void groupsFollowRunsOfTheInput()
    {
        const QTimeZone utc = QTimeZone::utc();
        const QDateTime now = QDateTime::fromString(u"2030-01-09T12:00:00Z"_qs, Qt::ISODate);
        const QList<ThreadSummary> threads{oneThread(u"2030-01-09T10:00:00Z"_qs), oneThread(u"2029-12-01T10:00:00Z"_qs),
                                           oneThread(u"2030-01-09T09:00:00Z"_qs),
                                           oneThread(u"2030-01-09T08:00:00Z"_qs)};
        const QList<ThreadGroup> groups = ThreadGroups::group(threads, utc, now);
        // The titles run Today, Older, Today, Today, which makes three groups. Gathering by title
        // would make two and move threads out of the order given.
        QCOMPARE(groups.size(), 3);
        QCOMPARE(groups.at(0).label, u"Today"_qs);
        QCOMPARE(groups.at(1).label, u"Older"_qs);
        QCOMPARE(groups.at(2).threads.size(), 2);
        QVERIFY(ThreadGroups::group({}, utc, now).isEmpty());
    }

    void rowTimes()
    {
        // Row times are worded in the default locale, so it is fixed here to make the month name
        // and the clock format predictable.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        const QTimeZone phoenix("America/Phoenix");
        const QDateTime now = QDateTime::fromString(u"2030-01-09T19:00:00Z"_qs, Qt::ISODate);
        // 16:05 UTC is 9:05 in Phoenix, the same day as now. Only the digits are looked for, which
        // leaves the rest of the locale's time format open.
        QVERIFY(ThreadGroups::threadTimeText(u"2030-01-09T16:05:00Z"_qs, phoenix, now).contains(u"9:05"_qs));
        // 06:30 UTC is 23:30 on 8 January in Phoenix, which is no longer today, so the date
        // replaces the time.
        QCOMPARE(ThreadGroups::threadTimeText(u"2030-01-09T06:30:00Z"_qs, phoenix, now), u"Jan 8"_qs);
        QCOMPARE(ThreadGroups::threadTimeText(u"soon"_qs, phoenix, now), QString());
    }

    void timelineOrder_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("notes");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("empty") << QStringList{} << QStringList{} << QStringList{};
        QTest::newRow("one") << QStringList{u"2030-01-01T10:00:00Z"_qs} << QStringList{} << QStringList{u"text-0"_qs};
        QTest::newRow("note a second later")
            << QStringList{u"2030-01-01T10:00:00Z"_qs} << QStringList{u"2030-01-01T10:00:01Z"_qs}
            << QStringList{u"text-0"_qs, u"note-0"_qs};
        // Both strings name one instant, although one is written with milliseconds. Comparing them
        // as text would not find them equal; as instants they tie, and the text goes before the
        // note.
        QTest::newRow("same instant: text first")
            << QStringList{u"2030-01-01T10:00:00Z"_qs} << QStringList{u"2030-01-01T10:00:00.000Z"_qs}
            << QStringList{u"text-0"_qs, u"note-0"_qs};
        // 12:00 at +02:00 is 10:00 UTC, equal to the third text, so those two keep their input
        // order. The second text, at 09:59, moves ahead of both.
        QTest::newRow("offsets are instants")
            << QStringList{u"2030-01-01T12:00:00+02:00"_qs, u"2030-01-01T09:59:00Z"_qs, u"2030-01-01T10:00:00Z"_qs}
            << QStringList{} << QStringList{u"text-1"_qs, u"text-0"_qs, u"text-2"_qs};
        // Entries without a readable time come first: the two texts in their input order, then the
        // note, and after them the one with a valid time.
        QTest::newRow("unreadable first, in order")
            << QStringList{u"2030-01-01T10:00:00Z"_qs, QString(), u"later"_qs} << QStringList{u"bad"_qs}
            << QStringList{u"text-1"_qs, u"text-2"_qs, u"note-0"_qs, u"text-0"_qs};
    }

    void timelineOrder()
    {
        QFETCH(QStringList, texts);
        QFETCH(QStringList, notes);
        QFETCH(QStringList, order);
        QList<Message> messages;
        for (qsizetype i = 0; i < texts.size(); ++i) {
            Message message;
            // The id is the position in the input, so the expected order reads directly as which
            // row went where. The entry adds text- or note- in front, which keeps text 0 and note
            // 0 apart.
            message.id = QString::number(i);
            message.created_at = texts.at(i);
            messages.append(message);
        }
        QList<ConversationNote> teamNotes;
        for (qsizetype i = 0; i < notes.size(); ++i) {
            ConversationNote note;
            note.id = QString::number(i);
            note.created_at = notes.at(i);
            teamNotes.append(note);
        }
        QStringList ids;
        for (const TimelineEntry &entry : timelineOf(messages, teamNotes))
            ids << entry.id();
        QCOMPARE(ids, order);
    }
};

OSTRANE_TEST_MAIN(TestMessagingWords)
#include "tst_MessagingWords.moc"
