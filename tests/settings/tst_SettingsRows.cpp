/*
 * Checks the rows that LineRows, ListRows and ScreeningRows build from plain structs, and the
 * titles that SettingsIndex finds for a query. The builders are called directly with values, so a
 * test needs neither a window nor a server. Where cases come from a table, the _data slot fills it
 * and the slot of the same name reads it with QFETCH, so column names and types have to agree
 * between the two. Row lists are first reduced to ids by rowIds, and single rows are then checked
 * by index, which relies on that order having been confirmed.
 */
#include "settings/index/SettingsIndex.h"
#include "settings/sections/LineRows.h"
#include "settings/sections/ListRows.h"
#include "settings/sections/ScreeningRows.h"
#include "support/TestRegistry.h"

#include <QTest>

using namespace ostrane;
using Row = SettingRowsModel::Row;

namespace {

// Turns rows into ids and adds "!" where the last flag is set, so one comparison covers the order,
// the count and the place of that flag. Rows "line" and "recording" with the flag on the second
// give "line", "recording!"; a flag left on an earlier row would fail the comparison too.
QStringList rowIds(const QList<Row> &rows)
{
    QStringList ids;
    for (const Row &row : rows)
        ids << row.id + (row.last ? u"!"_qs : QString());
    return ids;
}

} // namespace

class TestSettingsRows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ringCount_data();
    void ringCount();
    void yourLine();
    void voicemail_data();
    void voicemail();
    void conference();
    void blocked();
    void screening_data();
    void screening();
    void screeningChange_data();
    void screeningChange();
    void indexSearch_data();
    void indexSearch();
};

void TestSettingsRows::ringCount_data()
{
    QTest::addColumn<std::optional<qint64>>("seconds");
    QTest::addColumn<int>("rings");
    // A line without a stored time gets 5 rings. The other values fit six seconds a ring: 15 / 6 =
    // 2.5 becomes 3, 27 / 6 = 4.5 becomes 5, 8 / 6 = 1.3 is lifted to the minimum of 2, and 90 / 6
    // = 15 is cut to the maximum of 10.
    QTest::newRow("unset") << std::optional<qint64>() << 5;
    QTest::newRow("15 rounds half up") << std::optional<qint64>(15) << 3;
    QTest::newRow("27") << std::optional<qint64>(27) << 5;
    QTest::newRow("8 raised to 2") << std::optional<qint64>(8) << 2;
    QTest::newRow("90 lowered to 10") << std::optional<qint64>(90) << 10;
}

void TestSettingsRows::ringCount()
{
    QFETCH(std::optional<qint64>, seconds);
    QFETCH(int, rings);
    PhoneLine line;
    line.ring_seconds = seconds;
    QCOMPARE(LineRows::ringCount(line), rings);
}

// Builds the rows twice, first for a line with only an id and a name, then with a number, devices
// and calling options. The optional rows appear only the second time, and the last flag has to
// move from "recording" to "emergencyLocation" with them.
void TestSettingsRows::yourLine()
{
    PhoneLine line{.id = u"ext-1"_qs, .display_name = u"Ann"_qs};
    QList<Row> rows = LineRows::yourLine(line, std::nullopt);
    QCOMPARE(rowIds(rows), (QStringList{u"line"_qs, u"recording!"_qs}));
    QCOMPARE(rows[0].controlText, u"Ann"_qs);

    line.number = u"101"_qs;
    // Two devices of the same make and model are named once, and a device without a manufacturer
    // shows its model alone, so these three read "Acme T5 and Soft".
    line.devices =
        QList<LineDevice>{LineDevice{.manufacturer = u"Acme"_qs, .model = u"T5"_qs},
                          LineDevice{.manufacturer = u"Acme"_qs, .model = u"T5"_qs}, LineDevice{.model = u"Soft"_qs}};
    MobileCallingOptions::Line calling;
    calling.emergency_location = MobileCallingOptions::EmergencyLocation{u"HQ"_qs, u"1 Main St"_qs};
    rows = LineRows::yourLine(line, calling);
    QCOMPARE(rowIds(rows),
             (QStringList{u"line"_qs, u"callerID"_qs, u"recording"_qs, u"ringsOn"_qs, u"emergencyLocation!"_qs}));
    QCOMPARE(rows[0].controlText, u"Ext 101 · Ann"_qs);
    // The calling options are present but hold no caller ID here, so the row is shown with "Not
    // set" instead of being left out.
    QCOMPARE(rows[1].controlText, u"Not set"_qs);
    QCOMPARE(rows[3].line, u"Acme T5 and Soft"_qs);
    QCOMPARE(rows[4].line,
             u"If you dial 911, we send: HQ · 1 Main St. Moved desks, or is something wrong? Ask an "
             u"owner or admin to change it."_qs);
}

void TestSettingsRows::voicemail_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<std::optional<Mailbox>>("mailbox");
    QTest::addColumn<bool>("greetings");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QString>("pinLine");
    // The owner id has to equal the "ext-1" of the line built in voicemail(), or the box would not
    // count as the line's own. The default PIN flag selects the text asked for in the "own box"
    // case.
    const Mailbox own{.name = u"Ann"_qs, .owner_extension_id = u"ext-1"_qs, .has_pin = true, .is_default_pin = true};
    Mailbox ownerless = own;
    ownerless.owner_extension_id.reset();
    // Switched off, voicemail shows its switch alone, even though a mailbox and greetings are
    // supplied.
    QTest::newRow("off") << false << std::optional(own) << true << QStringList{u"voicemailEnabled!"_qs} << QString();
    QTest::newRow("own box") << true << std::optional(own) << true
                             << QStringList{u"voicemailEnabled"_qs, u"pickGreeting"_qs, u"changePIN"_qs,
                                            u"emailMessages"_qs, u"transcribe!"_qs}
                             << u"Still the starting PIN. Choose your own."_qs;
    // Without an owner id the box is treated as managed elsewhere: the greeting, PIN, email and
    // transcription rows give way to one row. No PIN row exists, so the empty pinLine of this case
    // is not compared.
    QTest::newRow("a box without owner is shared")
        << true << std::optional(ownerless) << true << QStringList{u"voicemailEnabled"_qs, u"managedMailbox!"_qs}
        << QString();
    // Without a mailbox the PIN row stays visible but is disabled, which voicemail() checks
    // through mailbox.has_value().
    QTest::newRow("no box") << true << std::optional<Mailbox>() << false
                            << QStringList{u"voicemailEnabled"_qs, u"changePIN!"_qs}
                            << u"Used from a phone to hear messages."_qs;
}

void TestSettingsRows::voicemail()
{
    QFETCH(bool, enabled);
    QFETCH(std::optional<Mailbox>, mailbox);
    QFETCH(bool, greetings);
    QFETCH(QStringList, ids);
    QFETCH(QString, pinLine);
    PhoneLine line{.id = u"ext-1"_qs, .voicemail_enabled = enabled, .voicemail_id = u"vm"_qs};
    // The only greeting sits in slot 3, yet the picker is expected to offer two choices with "0"
    // selected. One choice therefore exists besides the stored greetings.
    const std::optional<GreetingList> list = greetings
        ? std::optional(GreetingList{.greetings = {GreetingList::Greeting{.slot = 3, .name = u"Away"_qs}}})
        : std::nullopt;
    const QList<Row> rows = LineRows::voicemail(line, mailbox, list, false);
    QCOMPARE(rowIds(rows), ids);
    // This loop checks only rows that are present. The id comparison before it is what proves that
    // an expected row is there at all, since a failed QCOMPARE leaves the function.
    for (const Row &row : rows) {
        if (row.id == u"changePIN") {
            QCOMPARE(row.line, pinLine);
            QCOMPARE(row.enabled, mailbox.has_value());
        }
        if (row.id == u"pickGreeting") {
            QCOMPARE(row.selection, u"0"_qs);
            QCOMPARE(row.choices.size(), 2);
        }
    }
}

void TestSettingsRows::conference()
{
    // The dial hint joins the feature code and the extension without a separator: "*8" and "800"
    // become "*8800".
    ConferenceLine line{.extension = u"800"_qs, .feature_code = u"*8"_qs};
    line.menu_keys = {ConferenceLine::MenuKey{u"m"_qs, u"Main"_qs, std::nullopt}};
    QList<Row> rows = ListRows::conference(line, QUrl(u"https://admin.example.com/phone-system/numbers"_qs));
    QCOMPARE(rowIds(rows),
             (QStringList{u"extension"_qs, u"participantPIN"_qs, u"hostPIN"_qs, u"resetPINs"_qs, u"noBridge"_qs,
                          u"menuKey-0"_qs, u"featureCode!"_qs}));
    // Without bridge numbers, index 4 holds the "noBridge" row, which is a link because a page
    // address was passed in.
    QCOMPARE(rows[4].control, SettingRowsModel::Control::Link);
    // The menu key's third value is unset, and the row words this as what happens when nothing is
    // pressed.
    QCOMPARE(rows[5].line, u"Main, if nothing is pressed"_qs);
    QCOMPARE(rows[6].line, u"From any phone on the account, dial *8800."_qs);
    QCOMPARE(rows[1].controlText, QString());

    // Bridge rows take the place of "noBridge": the first number lands at index 4 and the second
    // at index 5, where the menu key was before.
    line.bridge_numbers = {ConferenceLine::BridgeNumber{u"a"_qs, u"+14155550123"_qs},
                           ConferenceLine::BridgeNumber{u"b"_qs, u"4155550124"_qs}};
    rows = ListRows::conference(line, QUrl());
    QCOMPARE(rows[4].line, u"Callers dial (415) 555-0123, then enter 800 and a PIN."_qs);
    QCOMPARE(rows[5].id, u"bridge-b"_qs);
    QCOMPARE(ListRows::numbersPage(u"admin.example.com"_qs).toString(),
             u"https://admin.example.com/phone-system/numbers"_qs);
    // A host text with a space, a slash and a question mark yields an empty URL, not an address
    // assembled from its parts.
    QVERIFY(ListRows::numbersPage(u"bad host/?x"_qs).isEmpty());
}

void TestSettingsRows::blocked()
{
    // An empty list still gives two rows, a placeholder and the row for blocking a number, and the
    // second carries the last flag.
    QCOMPARE(rowIds(ListRows::blocked({})), (QStringList{u"noBlocked"_qs, u"blockNumber!"_qs}));
    const QList<Row> rows =
        ListRows::blocked({BlockedNumber{.id = u"1"_qs, .phone_number = u"+1 (480) 555-0123"_qs, .spam = true},
                           BlockedNumber{.id = u"2"_qs, .phone_number = u"6025550100"_qs, .spam = true, .note = u""_qs},
                           BlockedNumber{.id = u"3"_qs, .phone_number = u"+442079460958"_qs}});
    // The identifier keeps only the digits, country code included: "+1 (480) 555-0123" gives
    // "unblock-14805550123".
    QCOMPARE(rows[0].identifier, u"unblock-14805550123"_qs);
    QCOMPARE(rows[0].line, u"Marked as spam"_qs);
    // An empty note is still a note and wins over the spam wording, so the line is present but
    // empty. Row 0 has no note and falls back to "Marked as spam"; row 2 has neither note nor mark
    // and has no line at all. The optional wrapper keeps present-but-empty apart from absent.
    QCOMPARE(rows[1].line, std::optional<QString>(QString()));
    QCOMPARE(rows[1].title, u"(602) 555-0100"_qs);
    QVERIFY(!rows[2].line);
    QVERIFY(rows.last().last);
}

void TestSettingsRows::screening_data()
{
    QTest::addColumn<QString>("handling");
    QTest::addColumn<bool>("hostedPhone");
    QTest::addColumn<QStringList>("ids");
    // Doubles as a switch: 0 means that the rows after "pickScreening" do not exist, and
    // screening() then skips the checks that index into them.
    QTest::addColumn<int>("rejections");
    QTest::newRow("labels only") << u"label_spam"_qs << true
                                 << QStringList{u"screeningEnabled"_qs, u"pickScreening!"_qs} << 0;
    QTest::newRow("screens all") << u"screen_all"_qs << true
                                 << QStringList{u"screeningEnabled"_qs, u"pickScreening"_qs, u"pickScreeningMessage"_qs,
                                                u"pickScreeningFrequency"_qs, u"pickScreeningRejection!"_qs}
                                 << 3;
    // An unknown handling brings the same five rows as "screen_all". Without a hosted phone one
    // rejection choice drops out, leaving 2 instead of 3.
    QTest::newRow("unknown handling, no hosted phone")
        << u"sort_of"_qs << false
        << QStringList{u"screeningEnabled"_qs, u"pickScreening"_qs, u"pickScreeningMessage"_qs,
                       u"pickScreeningFrequency"_qs, u"pickScreeningRejection!"_qs}
        << 2;
}

void TestSettingsRows::screening()
{
    QFETCH(QString, handling);
    QFETCH(bool, hostedPhone);
    QFETCH(QStringList, ids);
    QFETCH(int, rejections);
    // The recording id "gone" matches nothing, because the second argument to rows() is empty,
    // while the mailbox "vm-9" is found among the routing entries. One screening thus covers both
    // a missing and a known target.
    Screening screening{.enabled = true,
                        .handling = handling,
                        .business_message = u"audio_file"_qs,
                        .audio_file_id = u"gone"_qs,
                        .frequency = u"every_time"_qs,
                        .rejection = u"voicemail"_qs,
                        .voicemail_box_id = u"vm-9"_qs};
    const QList<Row> rows = ScreeningRows::rows(
        screening, {}, {RoutingEntry{.kind = TargetKind::voicemail, .id = u"vm-9"_qs, .name = u"Front"_qs}},
        hostedPhone);
    QCOMPARE(rowIds(rows), ids);
    if (rejections) {
        QCOMPARE(rows[2].line, u"Your recording needs to ask callers to press 1."_qs);
        // The stored recording stays selected although it is not among the loaded ones, so its id
        // is not silently swapped for another message.
        QCOMPARE(rows[2].selection, u"audio:gone"_qs);
        QCOMPARE(rows[2].choices.size(), 1);
        QCOMPARE(rows[4].choices.size(), rejections);
        QCOMPARE(rows[4].selection, u"voicemail:vm-9"_qs);
        QVERIFY(!rows[4].line);
    }
    // Turning screening off removes the rows below the switch, whatever the remaining fields say.
    screening.enabled = false;
    QCOMPARE(rowIds(ScreeningRows::rows(screening, {}, {}, true)), QStringList{u"screeningEnabled!"_qs});
}

void TestSettingsRows::screeningChange_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("value");
    // The bodies are compared byte for byte, so the order of the keys counts: "audio_file_id"
    // comes before "business_message". Only the fields that a choice touches are expected in a
    // body.
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("on") << u"screeningEnabled"_qs << u"true"_qs << QByteArray(R"({"enabled":true})");
    // Only the first colon separates the kind from the id: "audio:a:1" gives the id "a:1". A split
    // at every colon would cut the id short.
    QTest::newRow("recording") << u"pickScreeningMessage"_qs << u"audio:a:1"_qs
                               << QByteArray(R"({"audio_file_id":"a:1","business_message":"audio_file"})");
    QTest::newRow("standard") << u"pickScreeningMessage"_qs << u"standard"_qs
                              << QByteArray(R"({"business_message":"standard"})");
    QTest::newRow("box") << u"pickScreeningRejection"_qs << u"voicemail:vm-9"_qs
                         << QByteArray(R"({"rejection":"voicemail","voicemail_box_id":"vm-9"})");
    QTest::newRow("hang up") << u"pickScreeningRejection"_qs << u"hang_up"_qs
                             << QByteArray(R"({"rejection":"hang_up"})");
    QTest::newRow("how often") << u"pickScreeningFrequency"_qs << u"until_passed"_qs
                               << QByteArray(R"({"frequency":"until_passed"})");
}

void TestSettingsRows::screeningChange()
{
    QFETCH(QString, row);
    QFETCH(QString, value);
    QFETCH(QByteArray, body);
    // The result is dereferenced directly, so a table row has to name a row id and value for which
    // change() returns an object.
    QCOMPARE(JSONValue::encodeObject(*ScreeningRows::change(row, value)), body);
}

void TestSettingsRows::indexSearch_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("empty") << QString() << QStringList{u"Your line"_qs,       u"Calls to you"_qs, u"Voicemail"_qs,
                                                       u"Blocked numbers"_qs, u"Contacts"_qs,     u"AI features"_qs};
    QTest::newRow("case ignored") << u"CALL"_qs << QStringList{u"Calls to you"_qs};
    // No group is found by the word "protection", since matching looks at group titles and not at
    // the labels within them.
    QTest::newRow("labels are not searched") << u"protection"_qs << QStringList{};
    // The line break stays part of the query, so "voice" followed by one does not match
    // "Voicemail".
    QTest::newRow("a line break is not trimmed") << u"voice\n"_qs << QStringList{};
}

void TestSettingsRows::indexSearch()
{
    QFETCH(QString, query);
    QFETCH(QStringList, titles);
    QStringList found;
    for (const SettingsIndex::Group &group : SettingsIndex::matches(SettingsIndex::groups(true, false, false), query))
        found << group.title;
    QCOMPARE(found, titles);
}

// The test class is declared in a .cpp file, so the output of moc has to be included here, after
// the class.
OSTRANE_TEST_MAIN(TestSettingsRows)
#include "tst_SettingsRows.moc"
