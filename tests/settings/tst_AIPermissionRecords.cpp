/*
 * Decodes the JSON of AI consent into records and checks what the settings rows make of them,
 * without a session, a server or a window. Two sample documents are the starting point: a test
 * changes one piece of the text before decoding, or one field of the decoded record, so a failure
 * points to that piece. Broken documents are judged by the path of the field that was refused. The
 * row helpers are then given such records and checked for their words, their buttons and the
 * scopes they keep.
 */
#include "foundation/records/AIPermissionsListing.h"
#include "settings/ai/AIFeatureRows.h"
#include "support/DecodeFailure.h"
#include "support/TestRegistry.h"

#include <QSet>
#include <QTest>

using namespace ostrane;
namespace test = ostrane::test;

namespace {

// The layout counts as well as the content: tests replace pieces of this text literally, line
// breaks and indentation included, so reformatting it here means changing those pieces too.
const QByteArray kDisclosure = R"({
    "scope": "call_summaries", "kind": "account", "version": "3", "title": "Call summaries",
    "body": ["We send recordings to a processor.", "Nothing is kept."],
    "affirmation": "I have read this.", "accept": "Allow", "decline": "Not now",
    "processors": ["Processor A"]
})";

// Has every optional part of a scope, with both permissions on, so tests can take parts away. Its
// disclosure has no affirmation and an empty list of processors, and both are accepted.
const QByteArray kScope = R"({
    "scope": "call_summaries", "name": "Call summaries", "available": true,
    "account": {"state": "on", "accepted_by": "Ada Owner", "accepted_at": "2026-01-02T03:04:05Z", "version": "3"},
    "personal": {"state": "on", "withdraw": {"title": "Withdraw?", "body": "Stop it.", "accept": "Withdraw", "decline": "Keep"}},
    "disclosure": {"scope": "call_summaries", "kind": "account", "version": "3", "title": "Call summaries",
                   "body": ["Text."], "accept": "Allow", "decline": "Not now", "processors": []},
    "turn_off": {"title": "Turn off?", "body": "For everyone.", "accept": "Turn off", "decline": "Cancel"}
})";

// Changes the text and not the record, so the decoder itself meets the altered JSON.
AIPermissionsListing::Scope scopeWith(const QByteArray &from, const QByteArray &to)
{
    return json::decodeBytes<AIPermissionsListing::Scope>(test::replacedOnce(kScope, from, to));
}

} // namespace

class TestAIPermissionRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decodesDisclosure();
    void refusesBrokenRecords_data();
    void refusesBrokenRecords();
    void decodesListing();
    void equalityAndIdentity();
    void scopeLine_data();
    void scopeLine();
    void scopeControls_data();
    void scopeControls();
    void shownScopes();
};

void TestAIPermissionRecords::decodesDisclosure()
{
    const auto disclosure = json::decodeBytes<AIDisclosure>(kDisclosure);
    QCOMPARE(disclosure.body, (QList<QString>{u"We send recordings to a processor."_qs, u"Nothing is kept."_qs}));
    QCOMPARE(disclosure.affirmation, u"I have read this."_qs);
    // The identity is the kind and the scope joined by a colon; the version is not part of it.
    QCOMPARE(disclosure.identity(), u"account:call_summaries"_qs);
    // Encoded with the same keys, read back unchanged.
    QCOMPARE(json::decodeBytes<AIDisclosure>(json::encodeBytes(disclosure)), disclosure);

    // The field can be absent in two ways, as null or without its key, and both must decode to no
    // value. Each replacement takes the trailing comma into account, so the JSON stays valid.
    for (const QByteArray &absent : {QByteArray(R"("affirmation": null,)"), QByteArray()}) {
        const auto without = json::decodeBytes<AIDisclosure>(
            test::replacedOnce(kDisclosure, R"("affirmation": "I have read this.",)", absent));
        QVERIFY(!without.affirmation);
        // An absent affirmation is left out when encoding; it is not written as null.
        QVERIFY(!json::encodeBytes(without).contains("affirmation"));
    }
}

void TestAIPermissionRecords::refusesBrokenRecords_data()
{
    QTest::addColumn<bool>("disclosure");
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<QString>("path");

    // The piece starts with the comma before the last member. Without it the document would end in
    // a stray comma and be refused for its syntax, not for the missing field.
    QTest::newRow("disclosure without processors") << true << QByteArray(R"(,
    "processors": ["Processor A"])") << QByteArray()
                                                   << u"processors"_qs;
    QTest::newRow("disclosure without body")
        << true << QByteArray(R"("body": ["We send recordings to a processor.", "Nothing is kept."],)") << QByteArray()
        << u"body"_qs;
    // Paths count list entries from 0, so the second paragraph is body[1].
    QTest::newRow("paragraph not text") << true << QByteArray(R"("Nothing is kept.")") << QByteArray("7")
                                        << u"body[1]"_qs;
    QTest::newRow("scope without turn_off") << false << QByteArray(R"(,
    "turn_off": {"title": "Turn off?", "body": "For everyone.", "accept": "Turn off", "decline": "Cancel"})")
                                            << QByteArray() << u"turn_off"_qs;
    // Null does not stand in for a required value: it is refused just like a missing key.
    QTest::newRow("available null") << false << QByteArray(R"("available": true)") << QByteArray(R"("available": null)")
                                    << u"available"_qs;
    // The personal part may be missing as a whole, but once it is there it needs its withdrawal
    // texts.
    QTest::newRow("personal without withdraw")
        << false
        << QByteArray(
               R"(, "withdraw": {"title": "Withdraw?", "body": "Stop it.", "accept": "Withdraw", "decline": "Keep"})")
        << QByteArray() << u"personal.withdraw"_qs;
    // An empty list is a valid value and null is not. The path starts at the outer record, so it
    // shows which nested part was refused.
    QTest::newRow("disclosure inside scope broken")
        << false << QByteArray(R"("processors": [])") << QByteArray(R"("processors": null)")
        << u"disclosure.processors"_qs;
}

void TestAIPermissionRecords::refusesBrokenRecords()
{
    QFETCH(bool, disclosure);
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(QString, path);
    const QByteArray document = test::replacedOnce(disclosure ? kDisclosure : kScope, from, to);
    // Stops a row whose replacement produced no document, which would otherwise be refused for a
    // reason the row does not mean to test.
    QVERIFY(!document.isEmpty());
    const auto failure = disclosure ? test::decodeFailurePath<AIDisclosure>(document)
                                    : test::decodeFailurePath<AIPermissionsListing::Scope>(document);
    QCOMPARE(failure, path);
}

void TestAIPermissionRecords::decodesListing()
{
    // The listing wraps the same sample scope, so the outer record is tested with a part that is
    // known to decode.
    const auto listing =
        json::decodeBytes<AIPermissionsListing>("{\"can_authorize\": true, \"scopes\": [" + kScope + "]}");
    QVERIFY(listing.can_authorize);
    QCOMPARE(listing.scopes.size(), 1);
    QCOMPARE(listing.scopes.first().account.accepted_by, u"Ada Owner"_qs);
    QCOMPARE(listing.scopes.first().personal->withdraw.accept, u"Withdraw"_qs);

    const auto bare = scopeWith(
        R"({"state": "on", "accepted_by": "Ada Owner", "accepted_at": "2026-01-02T03:04:05Z", "version": "3"})",
        R"({"state": "needs_update"})");
    // Only the state is required in the account part; the name, the time and the version become
    // empty optionals.
    QCOMPARE(bare.account, (AIPermissionsListing::Account{u"needs_update"_qs, {}, {}, {}}));

    const auto noPersonal = scopeWith(
        R"("personal": {"state": "on", "withdraw": {"title": "Withdraw?", "body": "Stop it.", "accept": "Withdraw", "decline": "Keep"}},)",
        R"("personal": null,)");
    QVERIFY(!noPersonal.personal);

    // The list itself is required: a listing without scopes is refused and not read as an empty
    // one.
    QCOMPARE(test::decodeFailurePath<AIPermissionsListing>(R"({"can_authorize": true})"), u"scopes"_qs);
}

void TestAIPermissionRecords::equalityAndIdentity()
{
    const auto disclosure = json::decodeBytes<AIDisclosure>(kDisclosure);
    AIDisclosure otherProcessors = disclosure;
    otherProcessors.processors = {u"Processor B"_qs};
    // Equality looks at the processors, while the identity does not: the two records differ and
    // still answer the same question.
    QVERIFY(otherProcessors != disclosure);
    QCOMPARE(otherProcessors.identity(), disclosure.identity());

    AIDisclosure otherTexts = disclosure;
    otherTexts.title = u"Other"_qs;
    otherTexts.body.clear();
    QCOMPARE(otherTexts.identity(), disclosure.identity());

    const auto scope = json::decodeBytes<AIPermissionsListing::Scope>(kScope);
    AIPermissionsListing::Scope changed = scope;
    // One optional deep inside the record is enough to make two scopes unequal, which the set
    // below depends on.
    changed.account.accepted_at.reset();
    QVERIFY(changed != scope);
    const QSet<AIPermissionsListing::Scope> scopes{scope, scope, changed};
    // Three entries go in and two remain, because the repeated scope is equal to the first and has
    // the same hash.
    QCOMPARE(scopes.size(), 2);
    // The copy is a separate object, so equal hashes mean that the content is hashed and not the
    // address. QSet needs this to find equal records.
    QCOMPARE(qHash(scope), qHash(AIPermissionsListing::Scope(scope)));
}

void TestAIPermissionRecords::scopeLine_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("acceptedBy"); // empty: none
    QTest::addColumn<QString>("personal"); // empty: no personal state
    QTest::addColumn<QString>("line");

    QTest::newRow("on, allowed by, personal on")
        << u"on"_qs << u"Ada Owner"_qs << u"on"_qs
        << u"For the account: On, allowed by Ada Owner. Your manual requests: On."_qs;
    // A name is given here but missing from the line: who allowed it is told only while the
    // permission is on.
    QTest::newRow("needs update without personal")
        << u"needs_update"_qs << u"Ada"_qs << QString() << u"For the account: Permission needs updating."_qs;
    // A state the rows do not know, such as paused, reads as Off, so a new value from the server
    // is never shown as a permission.
    QTest::newRow("unknown state is off")
        << u"paused"_qs << QString() << u"needs_update"_qs
        << u"For the account: Off. Your manual requests: Permission needs updating."_qs;
    QTest::newRow("on without a name") << u"on"_qs << QString() << QString() << u"For the account: On."_qs;
}

void TestAIPermissionRecords::scopeLine()
{
    QFETCH(QString, account);
    QFETCH(QString, acceptedBy);
    QFETCH(QString, personal);
    QFETCH(QString, line);
    auto scope = json::decodeBytes<AIPermissionsListing::Scope>(kScope);
    scope.account.state = account;
    // The table cannot hold a missing value, so an empty text stands for one and is turned into an
    // empty optional here.
    scope.account.accepted_by = acceptedBy.isEmpty() ? std::nullopt : std::optional(acceptedBy);
    if (personal.isEmpty())
        scope.personal.reset();
    else
        scope.personal->state = personal;
    QCOMPARE(AIFeatureRows::scopeLine(scope), line);
}

// Two independent rules are crossed. Someone who may authorize gets Turn off while the account is
// on and Turn on otherwise; Withdraw mine appears for a personal permission that is on or needs
// updating, whether or not the person may authorize.
void TestAIPermissionRecords::scopeControls_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("personal"); // empty: no personal state
    QTest::addColumn<bool>("canAuthorize");
    QTest::addColumn<QStringList>("titles");

    QTest::newRow("on, may authorize") << u"on"_qs << u"on"_qs << true
                                       << QStringList{u"Turn off…"_qs, u"Withdraw mine…"_qs};
    QTest::newRow("needs update, may authorize")
        << u"needs_update"_qs << u"off"_qs << true << QStringList{u"Turn on…"_qs};
    QTest::newRow("off, may authorize, no personal") << u"off"_qs << QString() << true << QStringList{u"Turn on…"_qs};
    QTest::newRow("may not authorize") << u"on"_qs << u"needs_update"_qs << false << QStringList{u"Withdraw mine…"_qs};
    // Neither rule applies, so the row has no buttons at all.
    QTest::newRow("may not authorize, personal off") << u"on"_qs << u"off"_qs << false << QStringList();
}

void TestAIPermissionRecords::scopeControls()
{
    QFETCH(QString, account);
    QFETCH(QString, personal);
    QFETCH(bool, canAuthorize);
    QFETCH(QStringList, titles);
    auto scope = json::decodeBytes<AIPermissionsListing::Scope>(kScope);
    scope.account.state = account;
    if (personal.isEmpty())
        scope.personal.reset();
    else
        scope.personal->state = personal;
    QStringList shown;
    // The titles are collected in the order returned, so the comparison also fixes the order of
    // the buttons: the account's comes before the personal one.
    for (const auto &control : AIFeatureRows::scopeControls(scope, canAuthorize))
        shown.append(control.title);
    QCOMPARE(shown, titles);
}

void TestAIPermissionRecords::shownScopes()
{
    auto first = json::decodeBytes<AIPermissionsListing::Scope>(kScope);
    auto hidden = first;
    hidden.scope = u"hidden"_qs;
    hidden.available = false;
    auto last = first;
    last.scope = u"last"_qs;
    // The unavailable scope sits in the middle, so the check on index 1 shows that the others
    // close up and keep their order.
    const AIPermissionsListing listing{true, {first, hidden, last}};
    const auto shown = AIFeatureRows::shownScopes(listing);
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.at(1).scope, u"last"_qs);
    // With nothing available the result is an empty list, the case in which the settings group has
    // no rows.
    QVERIFY(AIFeatureRows::shownScopes(AIPermissionsListing{true, {hidden}}).isEmpty());
}

OSTRANE_TEST_MAIN(TestAIPermissionRecords)
#include "tst_AIPermissionRecords.moc"
