/*
 * Checks what the dialer says about the text in its field. Most rows feed Dialer::hint the same
 * three fixtures (people and ring groups, parked calls, a line with an address) and compare the
 * resulting text, tone, parts and call party. The rows therefore depend on the contents and the
 * order of those lists. The remaining tests cover the emergency notice, the table of star codes
 * and its actions, and the parsing of park slots that the hints build on.
 */
#include "dialer/codes/BuiltInFeatureCode.h"
#include "dialer/hints/DialHint.h"
#include "dialer/text/LineText.h"
#include "support/TestRegistry.h"

#include <QSet>
#include <QTest>

using namespace ostrane;
using Dialer::DialHint;
using Dialer::HintParts;
using Dialer::Tone;

namespace {

// Without an address the line has no emergency location at all. The label Office appears in none
// of the expected texts: only the address is reported.
MobileCallingOptions::Line lineWithAddress(std::optional<QString> address)
{
    MobileCallingOptions::Line line;
    line.id = u"l-1"_qs;
    line.number = u"204"_qs;
    if (address)
        line.emergency_location = MobileCallingOptions::EmergencyLocation{u"Office"_qs, *address};
    return line;
}

ParkedCall parkedIn(qint64 slot, std::optional<QString> name, std::optional<QString> number)
{
    ParkedCall call;
    call.slot = slot;
    // Slot 1 becomes number 701, the same form that parkSlotOfNumber reads back.
    call.number = u"70"_qs + QString::number(slot);
    call.caller = ParkedCall::Caller{std::move(name), std::move(number)};
    return call;
}

// The order matters: 205 is listed twice and Bo must be found before Support. 266 is there because
// it is what the letters "ann" spell on a keypad. Adding an entry can change rows that expect no
// match, such as 264 or 262.
const QList<Dialer::Dialable> kDialables{
    {u"204"_qs, u"Ann Lee"_qs, Dialer::Dialable::Kind::extension, u"Do not disturb"_qs},
    {u"205"_qs, u"Bo"_qs, Dialer::Dialable::Kind::extension, std::nullopt},
    {u"600"_qs, u"Sales"_qs, Dialer::Dialable::Kind::ringGroup, std::nullopt},
    {u"205"_qs, u"Support"_qs, Dialer::Dialable::Kind::ringGroup, std::nullopt},
    {u"266"_qs, u"Conference"_qs, Dialer::Dialable::Kind::ringGroup, std::nullopt},
};

// Slot 1 is taken twice, and Dana must win because she comes first. Slot 2 has no name and an
// empty number, so it stands for a call with nothing to show.
const QList<ParkedCall> kParked{parkedIn(1, u"Dana"_qs, u"4805550123"_qs), parkedIn(2, std::nullopt, QString()),
                                parkedIn(1, u"Second"_qs, std::nullopt)};

CallParty party(const QString &name, std::optional<QString> detail = {}, std::optional<QString> note = {})
{
    return CallParty{name, std::move(detail), std::move(note)};
}

} // namespace

/// The line under the dial field, the star-code table it reads and the fixed notices beside it.
class TestDialHint : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hint_data();
    void hint();
    void emergencyWithoutLine();
    void notices();
    void featureCodeTable();
    void featureCodeActions();
    void parkSlots_data();
    void parkSlots();
    void parkedCallerParty_data();
    void parkedCallerParty();
};

void TestDialHint::hint_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<DialHint>("expected");

    // A plain result has no text and no parts, just a party to call. That differs from DialHint{},
    // which has no party either.
    const auto plain = [](const QString &name) { return DialHint{QString(), Tone::normal, std::nullopt, party(name)}; };
    const auto labelled = [](const QString &text, const HintParts &parts, const CallParty &who) {
        return DialHint{text, Tone::normal, parts, who};
    };

    QTest::newRow("empty") << QString() << DialHint{};
    // The address comes from the line passed in by hint(). This is the one row with the danger
    // tone.
    QTest::newRow("911") << u"911"_qs
                         << DialHint{u"Emergency · reports 1 Main St, Phoenix"_qs, Tone::danger, std::nullopt,
                                     party(u"911"_qs, u"Emergency"_qs)};
    // Three digits that look like a service number get neither the danger tone nor a label; just
    // 911 does.
    QTest::newRow("other service number is plain") << u"411"_qs << plain(u"411"_qs);
    // Traced: *701 gives slot 1, the first parked call in slot 1 is Dana's, and her number
    // 4805550123 is formatted to become the party's detail.
    QTest::newRow("parked caller with number")
        << u"*701"_qs
        << labelled(u"Park slot 1 · Dana"_qs, {u"Park slot 1"_qs, u"Dana"_qs, {}},
                    party(u"Dana"_qs, u"(480) 555-0123"_qs));
    QTest::newRow("parked without star") << u"701"_qs
                                         << labelled(u"Park slot 1 · Dana"_qs, {u"Park slot 1"_qs, u"Dana"_qs, {}},
                                                     party(u"Dana"_qs, u"(480) 555-0123"_qs));
    QTest::newRow("parked without caller ID")
        << u"702"_qs
        << labelled(u"Park slot 2 · No caller ID"_qs, {u"Park slot 2"_qs, u"No caller ID"_qs, {}},
                    party(u"No caller ID"_qs));
    // 703 is a valid slot but nothing is parked there, so the typed number becomes the party's
    // name and the slot label its detail.
    QTest::newRow("free slot") << u"703"_qs
                               << labelled(u"Park slot 3"_qs, {u"Park slot 3"_qs, {}, {}},
                                           party(u"703"_qs, u"Park slot 3"_qs));
    // Slots are one digit from 1 to 9 after 70. An extra digit or slot 0 makes the text an
    // ordinary number again.
    QTest::newRow("not a slot: 7010") << u"7010"_qs << plain(u"7010"_qs);
    QTest::newRow("not a slot: *700") << u"*700"_qs << plain(u"*700"_qs);
    QTest::newRow("star code") << u"*72"_qs
                               << labelled(u"Forward your calls"_qs, {u"Forward your calls"_qs, u"*72"_qs, {}},
                                           party(u"*72"_qs, u"Forward your calls"_qs));
    QTest::newRow("*97") << u"*97"_qs
                         << labelled(u"Voicemail"_qs, {u"Voicemail"_qs, u"*97"_qs, {}},
                                     party(u"*97"_qs, u"Voicemail"_qs));
    QTest::newRow("*123") << u"*123"_qs
                          << labelled(u"Voicemail"_qs, {u"Voicemail"_qs, u"*123"_qs, {}},
                                      party(u"*123"_qs, u"Voicemail"_qs));
    // A code has to match whole. *7 only begins *72, and *1234 only begins with *123, so neither
    // gets a label.
    QTest::newRow("prefix of a code") << u"*7"_qs << plain(u"*7"_qs);
    QTest::newRow("four digits after the star") << u"*1234"_qs << plain(u"*1234"_qs);
    QTest::newRow("coworker with note") << u"204"_qs
                                        << labelled(u"Ann Lee · Ext 204 · Do not disturb"_qs,
                                                    {u"Ann Lee"_qs, u"Ext 204"_qs, u"Do not disturb"_qs},
                                                    party(u"Ann Lee"_qs, u"Ext 204"_qs, u"Do not disturb"_qs));
    // Both Bo and the Support group have 205; the search stops at the first entry in list order.
    QTest::newRow("first dialable wins") << u"205"_qs
                                         << labelled(u"Bo · Ext 205"_qs, {u"Bo"_qs, u"Ext 205"_qs, {}},
                                                     party(u"Bo"_qs, u"Ext 205"_qs));
    // The text leaves the number out, while the parts and the party carry it as "Ring group 600".
    QTest::newRow("ring group") << u"600"_qs
                                << labelled(u"Sales · ring group"_qs, {u"Sales"_qs, u"Ring group 600"_qs, {}},
                                            party(u"Sales"_qs, u"Ring group 600"_qs));
    // a, n and n sit on keys 2, 6 and 6, so the text matches 266. The match comes before the rule
    // that treats a short word as a name search.
    QTest::newRow("letters compare as keypad digits")
        << u"ann"_qs
        << labelled(u"Conference · ring group"_qs, {u"Conference"_qs, u"Ring group 266"_qs, {}},
                    party(u"Conference"_qs, u"Ring group 266"_qs));
    // The second character is the letter O, which is key 6. The text therefore dials 264, not Ann
    // Lee's 204, and the hint says so.
    QTest::newRow("letters among digits")
        << u"2O4"_qs << labelled(u"Dials 264"_qs, {u"Dials 264"_qs, {}, {}}, party(u"264"_qs));
    // Short text made only of letters that matches no entry is taken as someone looking for a
    // name. The hint stays empty and offers no party. bob would be 262, which is not in the list.
    QTest::newRow("name search") << u"bob"_qs << DialHint{};
    QTest::newRow("name search of six letters") << u"Robert"_qs << DialHint{};
    // Nine letters are past the length of a name search, so they are turned into digits one by
    // one: 266 223 553. Six letters, as in the row above, are not.
    QTest::newRow("long name is a vanity number")
        << u"annabelle"_qs << labelled(u"Dials 266223553"_qs, {u"Dials 266223553"_qs, {}, {}}, party(u"266223553"_qs));
    // FLOWERS becomes 3569377. The leading 1 is dropped when the number is shown.
    QTest::newRow("vanity number") << u"1800FLOWERS"_qs
                                   << labelled(u"Dials (800) 356-9377"_qs, {u"Dials (800) 356-9377"_qs, {}, {}},
                                               party(u"(800) 356-9377"_qs));
    // With no match the number itself is the party's name, formatted at ten digits and left as
    // typed at five.
    QTest::newRow("ten digits") << u"4805550123"_qs << plain(u"(480) 555-0123"_qs);
    QTest::newRow("short number") << u"48055"_qs << plain(u"48055"_qs);
}

void TestDialHint::hint()
{
    QFETCH(QString, text);
    QFETCH(DialHint, expected);
    const DialHint hint = Dialer::hint(text, kDialables, lineWithAddress(u"1 Main St, Phoenix"_qs), kParked);
    // The fields are compared one by one so that a failure names the field that differs.
    QCOMPARE(hint.text, expected.text);
    QCOMPARE(hint.tone, expected.tone);
    QCOMPARE(hint.parts, expected.parts);
    QCOMPARE(hint.party, expected.party);
}

void TestDialHint::emergencyWithoutLine()
{
    // Having no line and having a line without an address must read the same: the user is told
    // that no address goes out.
    QCOMPARE(Dialer::hint(u"911"_qs, {}, std::nullopt, {}).text, u"Emergency · reports no address"_qs);
    QCOMPARE(Dialer::hint(u"911"_qs, {}, lineWithAddress(std::nullopt), {}).text, u"Emergency · reports no address"_qs);
}

void TestDialHint::notices()
{
    QCOMPARE(Dialer::e911Notice(lineWithAddress(u"1 Main St"_qs)), u"911 calls from this computer report 1 Main St"_qs);
    QCOMPARE(Dialer::e911Notice(lineWithAddress(std::nullopt)), u"911 calls from this computer report no address"_qs);
}

void TestDialHint::featureCodeTable()
{
    const QList<BuiltInFeatureCode> &codes = builtInFeatureCodes();
    // Positions are part of what is checked. Inserting or reordering a code shifts the first,
    // last, seventh and eighth indexes used in this test.
    QCOMPARE(codes.size(), 11);
    QCOMPARE(codes.first().code, u"*72"_qs);
    QCOMPARE(codes.last().code, u"*11"_qs);
    QCOMPARE(codes.at(7).detail, u"Right after the call. The number joins the account's blocked list."_qs);
    QSet<QString> seen;
    for (const BuiltInFeatureCode &code : codes) {
        // A repeated code fails here, and the message names it.
        QVERIFY2(!seen.contains(code.code), qPrintable(code.code));
        seen.insert(code.code);
        QVERIFY(code.code.startsWith(u'*'));
        // The action is optional, and an empty one compares unequal to any value, so codes without
        // an action pass as well.
        QVERIFY(code.action != FeatureCodeAction::manageRecording);
    }
    QCOMPARE(codes.at(8).action, std::nullopt);
}

void TestDialHint::featureCodeActions()
{
    QCOMPARE(fromRawValue<FeatureCodeAction>(u"manage_recording"), FeatureCodeAction::manageRecording);
    QCOMPARE(fromRawValue<FeatureCodeAction>(u"forward_on"), FeatureCodeAction::forwardOn);
    // Raw values are matched exactly: another letter case or a hyphen in place of the underscore
    // gives no action, not a near match.
    QCOMPARE(fromRawValue<FeatureCodeAction>(u"FORWARD_ON"), std::nullopt);
    QCOMPARE(fromRawValue<FeatureCodeAction>(u"forward-on"), std::nullopt);
    QCOMPARE(rawValue(FeatureCodeAction::blockLastCaller), u"block_last_caller"_qs);
    const QList<FeatureCodeAction> all = allCases<FeatureCodeAction>();
    QCOMPARE(all.size(), 8);
    QCOMPARE(all.first(), FeatureCodeAction::voicemail);
    QCOMPARE(all.last(), FeatureCodeAction::manageRecording);
    // An action hashes as its raw text does with the same seed, here 7, so the hash follows the
    // string and not the enum's position.
    QCOMPARE(qHash(FeatureCodeAction::dndOn, 7), qHash(u"dnd_on"_qs, 7));
}

void TestDialHint::parkSlots_data()
{
    // An empty optional means that the text names no slot. At most one star may come before the
    // digits, and the last digit must be there, so **701 and *70 both fail.
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<int>>("slot");
    QTest::newRow("701") << u"701"_qs << std::optional(1);
    QTest::newRow("*701") << u"*701"_qs << std::optional(1);
    QTest::newRow("709") << u"709"_qs << std::optional(9);
    QTest::newRow("700") << u"700"_qs << std::optional<int>();
    QTest::newRow("7010") << u"7010"_qs << std::optional<int>();
    QTest::newRow("*70") << u"*70"_qs << std::optional<int>();
    QTest::newRow("**701") << u"**701"_qs << std::optional<int>();
    QTest::newRow("space before") << u" 701"_qs << std::optional<int>();
    // In Qt's regular expressions a plain $ also matches before a final line break, so a pattern
    // ending that way would take this text. The row holds the parser to the exact end.
    QTest::newRow("line break after") << u"701\n"_qs << std::optional<int>();
}

void TestDialHint::parkSlots()
{
    QFETCH(QString, text);
    QFETCH(std::optional<int>, slot);
    QCOMPARE(parkSlotOfNumber(text), slot);
}

void TestDialHint::parkedCallerParty_data()
{
    QTest::addColumn<std::optional<QString>>("name");
    QTest::addColumn<std::optional<QString>>("number");
    QTest::addColumn<CallParty>("expected");
    QTest::newRow("number and name") << std::optional(u"Dana"_qs) << std::optional(u"4805550123"_qs)
                                     << party(u"Dana"_qs, u"(480) 555-0123"_qs);
    // With no name to show, the number moves up to be the party's name and the detail stays empty,
    // so it isn't shown twice.
    QTest::newRow("number only") << std::optional<QString>() << std::optional(u"4805550123"_qs)
                                 << party(u"(480) 555-0123"_qs);
    // An empty string counts as absent for the name and for the number alike. When both are
    // missing, the party is "No caller ID".
    QTest::newRow("empty number, name") << std::optional(u"Dana"_qs) << std::optional(QString()) << party(u"Dana"_qs);
    QTest::newRow("empty name, no number")
        << std::optional(QString()) << std::optional<QString>() << party(u"No caller ID"_qs);
}

void TestDialHint::parkedCallerParty()
{
    QFETCH(std::optional<QString>, name);
    QFETCH(std::optional<QString>, number);
    QFETCH(CallParty, expected);
    QCOMPARE(ParkedCall::Caller::party(name, number), expected);
}

OSTRANE_TEST_MAIN(TestDialHint)
#include "tst_DialHint.moc"
