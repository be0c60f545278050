/*
 * Checks what a forwarding rule turns into when it is sent for a line, and how rules and recording
 * settings are put into words. Qt Test fills a table from a slot ending in _data and then runs its
 * partner once per row, with QFETCH picking the columns by name. body() goes through lineChange(),
 * which either gives a JSON object or throws a ValidationError, while the other two checks compare
 * sentences from OwnLineWords. No session or server takes part.
 */
#include "foundation/core/Errors.h"
#include "ownline/forwarding/ForwardRule.h"
#include "ownline/forwarding/OwnLineWords.h"
#include "support/TestRegistry.h"

#include <QTest>

using namespace ostrane;

namespace {

// The number is kept just as typed, so the rows also exercise the normalising: (480) 555-0123 has
// to come out as +14805550123.
Target typedNumber(const QString &number, std::optional<QString> id = std::nullopt)
{
    return Target{.type = u"phone_number"_qs, .id = std::move(id), .number = number};
}

} // namespace

class TestForwardRule : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void body_data();
    void body();
    void recordingSentence_data();
    void recordingSentence();
    void summaries_data();
    void summaries();
};

void TestForwardRule::body_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<std::optional<Target>>("target");
    QTest::addColumn<bool>("confirm");
    // A row fills either json or error, and an empty error means the rule is accepted. The JSON is
    // compared byte for byte, so key order counts: confirm, enabled, target.
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("error");
    QTest::newRow("always to a typed number with confirm")
        << u"always"_qs << true << std::optional(typedNumber(u"(480) 555-0123"_qs)) << true
        << QByteArray(
               R"({"personal_forward":{"always":{"confirm":true,"enabled":true,"target":{"number":"+14805550123","type":"phone_number"}}}})")
        << QString();
    QTest::newRow("a typed number loses its id")
        << u"no_answer"_qs << true << std::optional(typedNumber(u"480.555.0123"_qs, u"pn-1"_qs)) << false
        << QByteArray(
               R"({"personal_forward":{"no_answer":{"confirm":false,"enabled":true,"target":{"number":"+14805550123","type":"phone_number"}}}})")
        << QString();
    // Confirm goes in as true, yet its key is missing altogether; a ring group keeps the key, with
    // false.
    QTest::newRow("busy never carries confirm")
        << u"busy"_qs << true << std::optional(typedNumber(u"+1 480 555 0123"_qs)) << true
        << QByteArray(
               R"({"personal_forward":{"busy":{"enabled":true,"target":{"number":"+14805550123","type":"phone_number"}}}})")
        << QString();
    QTest::newRow("a ring group never confirms")
        << u"always"_qs << true << std::optional(Target{.type = u"ring_group"_qs, .id = u"rg-1"_qs}) << true
        << QByteArray(
               R"({"personal_forward":{"always":{"confirm":false,"enabled":true,"target":{"id":"rg-1","type":"ring_group"}}}})")
        << QString();
    // Two blanks count as no number, and switching off needs none: the target becomes null, and
    // confirm goes in as true but comes out false.
    QTest::newRow("off with an empty number")
        << u"always"_qs << false << std::optional(typedNumber(u"  "_qs)) << true
        << QByteArray(R"({"personal_forward":{"always":{"confirm":false,"enabled":false,"target":null}}})")
        << QString();
    // A number the normaliser refuses never keeps a rule from being switched off.
    QTest::newRow("off with letters") << u"offline"_qs << false << std::optional(typedNumber(u"abc"_qs)) << false
                                      << QByteArray(
                                             R"({"personal_forward":{"offline":{"enabled":false,"target":null}}})")
                                      << QString();
    QTest::newRow("on with letters") << u"offline"_qs << true << std::optional(typedNumber(u"abc"_qs)) << false
                                     << QByteArray() << u"Use a phone number, including its country code."_qs;
    // Seven digits hold no letters but make no full number either, hence another text than in the
    // row above.
    QTest::newRow("on, too short") << u"busy"_qs << true << std::optional(typedNumber(u"555 0123"_qs)) << false
                                   << QByteArray() << u"Enter a full phone number, such as +1 480 555 0123."_qs;
    QTest::newRow("on without a target") << u"always"_qs << true << std::optional<Target>() << false << QByteArray()
                                         << u"Enter a number to forward to."_qs;
    QTest::newRow("on with an empty number") << u"always"_qs << true << std::optional(typedNumber(QString())) << false
                                             << QByteArray() << u"Enter a number to forward to."_qs;
}

void TestForwardRule::body()
{
    QFETCH(QString, rule);
    QFETCH(bool, enabled);
    QFETCH(std::optional<Target>, target);
    QFETCH(bool, confirm);
    QFETCH(QByteArray, json);
    QFETCH(QString, error);
    try {
        // The result of ruleFromKey() is dereferenced unchecked, so a row may only use a key it
        // knows.
        const JSONObject change = forwarding::lineChange(*forwarding::ruleFromKey(rule), enabled, target, confirm);
        QVERIFY2(error.isEmpty(), "should have failed");
        QCOMPARE(JSONValue::encodeObject(change), json);
    } catch (const ValidationError &failure) {
        // Good rows are covered here too: should one throw, its expected error is empty and the
        // comparison fails, showing the text that came instead.
        QCOMPARE(failure.description(), error);
    }
}

void TestForwardRule::recordingSentence_data()
{
    // The flags add up: 1 for incoming, 2 for outgoing, 4 for internal, so 6 stands for outgoing
    // and internal.
    QTest::addColumn<int>("flags");
    QTest::addColumn<bool>("managed");
    QTest::addColumn<QString>("sentence");
    QTest::newRow("nothing") << 0 << false << u"Calls aren’t recorded."_qs;
    QTest::newRow("incoming") << 1 << false << u"Incoming calls are recorded."_qs;
    QTest::newRow("incoming and outgoing") << 3 << false << u"Incoming and outgoing calls are recorded."_qs;
    QTest::newRow("outgoing and internal") << 6 << false << u"Outgoing and internal calls are recorded."_qs;
    QTest::newRow("all") << 7 << false << u"Incoming, outgoing, and internal calls are recorded."_qs;
    QTest::newRow("all, managed")
        << 7 << true << u"Managed by your company: incoming, outgoing, and internal calls are recorded."_qs;
    // After the company prefix the sentence goes on in lower case, so “Calls” becomes “calls”.
    QTest::newRow("nothing, managed") << 0 << true << u"Managed by your company: calls aren’t recorded."_qs;
}

void TestForwardRule::recordingSentence()
{
    QFETCH(int, flags);
    QFETCH(bool, managed);
    QFETCH(QString, sentence);
    PhoneLine line;
    // Masking leaves 0, 2 and 4 for flags 6; a nonzero result counts as on.
    line.record_inbound = flags & 1;
    line.record_outbound = flags & 2;
    line.record_local = flags & 4;
    line.recording_managed_by_company = managed;
    QCOMPARE(OwnLineWords::recordingPolicySentence(line), sentence);
}

void TestForwardRule::summaries_data()
{
    QTest::addColumn<ForwardRuleValue>("value");
    QTest::addColumn<QString>("summary");
    const Target number = typedNumber(u"+14805550123"_qs);
    // The values are enabled, target and confirm. Number and confirm are both set here, and being
    // off hides them.
    QTest::newRow("off whatever its target") << ForwardRuleValue{false, number, true} << u"Off"_qs;
    QTest::newRow("on, no target") << ForwardRuleValue{true, std::nullopt, std::nullopt} << u"On"_qs;
    QTest::newRow("number with confirm") << ForwardRuleValue{true, number, true}
                                         << u"To (480) 555-0123 · Press 1 to accept"_qs;
    QTest::newRow("menu") << ForwardRuleValue{true, Target{.type = u"auto_attendant"_qs, .id = u"a"_qs}, std::nullopt}
                          << u"To a menu"_qs;
    QTest::newRow("known coworker") << ForwardRuleValue{true, Target{.type = u"extension"_qs, .id = u"e2"_qs}, false}
                                    << u"To Bo Park (ext 102)"_qs;
    QTest::newRow("unknown coworker") << ForwardRuleValue{true, Target{.type = u"extension"_qs, .id = u"e9"_qs}, false}
                                      << u"To another extension"_qs;
    QTest::newRow("trunk") << ForwardRuleValue{true, Target{.type = u"sip_trunk"_qs, .id = u"t"_qs}, false}
                           << u"To somewhere else"_qs;
}

void TestForwardRule::summaries()
{
    QFETCH(ForwardRuleValue, value);
    QFETCH(QString, summary);
    RoutingNames names;
    // Extension e2 is the one entry with a name, giving “Bo Park (ext 102)”, while e9 falls back
    // to “another extension”. The menu and the trunk have no entry and are worded by their type; a
    // typed number is formatted from the target itself.
    names.entries.insert(
        TargetKind::phoneExtension,
        {RoutingEntry{.kind = TargetKind::phoneExtension, .id = u"e2"_qs, .name = u"Bo Park"_qs, .number = u"102"_qs}});
    QCOMPARE(OwnLineWords::summary(value, names), summary);
}

// The class is declared in a .cpp file, so the moc output has to be included below it; otherwise
// its meta-object code is not compiled in.
OSTRANE_TEST_MAIN(TestForwardRule)
#include "tst_ForwardRule.moc"
