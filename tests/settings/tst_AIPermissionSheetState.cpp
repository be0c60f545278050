/*
 * Checks the state behind the AI permission sheet without any QML: who may accept, which texts
 * several disclosures produce, and how accepting, declining and failing end. The tests build a
 * sheet from a list of disclosures, an optional user, a callback that accepts one disclosure and a
 * callback that receives the final answer. They then call decline(), allow() or save() and read
 * the getters, the signals and what the callbacks wrote into the test's locals. Those locals are
 * captured by reference, so they are declared before the sheet and outlive it.
 */
#include "foundation/core/Errors.h"
#include "settings/ai/AIPermissionSheetState.h"
#include "support/Await.h"
#include "support/TestRegistry.h"

#include <QSignalSpy>
#include <QTest>

using namespace ostrane;

namespace {

// Every text carries the scope, so an expectation shows which disclosure a string came from: scope
// "b" gives "Title b", "First b" and "Accept b". Without an affirmation the sheet has nothing to
// tick.
AIDisclosure disclosure(const QString &kind, const QString &scope, std::optional<QString> affirmation = std::nullopt)
{
    return AIDisclosure{scope,
                        kind,
                        u"1"_qs,
                        u"Title "_qs + scope,
                        {u"First "_qs + scope, u"Second "_qs + scope},
                        std::move(affirmation),
                        u"Accept "_qs + scope,
                        u"Decline "_qs + scope,
                        {}};
}

// The person is optional because the account rows below turn on it: with withPerson false,
// person_id keeps its default.
QuorvelUser user(const QString &userType, Role role, AccountKind kind, bool withPerson)
{
    QuorvelUser u;
    u.user_id = u"u1"_qs;
    u.user_type = userType;
    u.role = role;
    u.tenant.kind = kind;
    if (withPerson)
        u.person_id = u"p1"_qs;
    return u;
}

} // namespace

class TestAIPermissionSheetState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void whoMayAllow_data();
    void whoMayAllow();
    void layoutOfSeveralDisclosures();
    void emptySheet();
    void affirmationGatesAccept();
    void completesOnce();
    void saveStopsAtFirstFailure_data();
    void saveStopsAtFirstFailure();
};

void TestAIPermissionSheetState::whoMayAllow_data()
{
    // The column types must match both the streamed values and the QFETCH types exactly. That is
    // why the rows wrap the user in std::optional instead of streaming a bare QuorvelUser.
    QTest::addColumn<std::optional<QuorvelUser>>("user");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("canAllow");

    const auto business = AccountKind::business;
    const auto residential = AccountKind::residential;
    const QString tenant = u"tenant"_qs;
    // A personal disclosure needs no particular role, and not even a signed-in user.
    QTest::newRow("personal, staff") << std::optional(user(tenant, Role::staff, business, true)) << u"personal"_qs
                                     << true;
    QTest::newRow("personal, nobody signed in") << std::optional<QuorvelUser>() << u"personal"_qs << true;
    QTest::newRow("account, staff") << std::optional(user(tenant, Role::staff, business, true)) << u"account"_qs
                                    << false;
    // For an account disclosure on a business tenant the role alone is not enough: the same admin
    // is refused without a person and accepted with one in the next row.
    QTest::newRow("account, admin without person")
        << std::optional(user(tenant, Role::admin, business, false)) << u"account"_qs << false;
    QTest::newRow("account, admin with person")
        << std::optional(user(tenant, Role::admin, business, true)) << u"account"_qs << true;
    QTest::newRow("account, business owner with person")
        << std::optional(user(tenant, Role::owner, business, true)) << u"account"_qs << true;
    // On a residential tenant the rule differs: an admin is refused even with a person, while the
    // owner is accepted without one.
    QTest::newRow("account, residential admin")
        << std::optional(user(tenant, Role::admin, residential, true)) << u"account"_qs << false;
    QTest::newRow("account, residential owner without person")
        << std::optional(user(tenant, Role::owner, residential, false)) << u"account"_qs << true;
    // The user type counts before the role: this owner has a person and a business tenant, yet is
    // refused for not being of type "tenant".
    QTest::newRow("account, partner owner")
        << std::optional(user(u"partner"_qs, Role::owner, business, true)) << u"account"_qs << false;
    QTest::newRow("account, nobody signed in") << std::optional<QuorvelUser>() << u"account"_qs << false;
}

void TestAIPermissionSheetState::whoMayAllow()
{
    QFETCH(std::optional<QuorvelUser>, user);
    QFETCH(QString, kind);
    QFETCH(bool, canAllow);
    // The two flags start opposite to what a missed or wrong callback would need to pass: answered
    // proves that the callback ran, and answer has to change from true to false.
    bool answered = false;
    bool answer = true;
    // The first disclosure is personal in every row, so a refusal comes from the second one alone:
    // a single disclosure the user may not accept blocks the whole sheet.
    AIPermissionSheetState sheet({disclosure(u"personal"_qs, u"a"_qs), disclosure(kind, u"b"_qs)}, user, {},
                                 [&](bool allowed) {
                                     answered = true;
                                     answer = allowed;
                                 });
    QCOMPARE(sheet.canAllow(), canAllow);
    QCOMPARE(sheet.acceptEnabled(), canAllow);
    // The title stays, whoever looks; OK (decline) answers false.
    QCOMPARE(sheet.title(), u"Title a"_qs);
    sheet.decline();
    QVERIFY(answered);
    QVERIFY(!answer);
}

void TestAIPermissionSheetState::layoutOfSeveralDisclosures()
{
    // Shares scope and kind with the first disclosure and differs only in title and affirmation,
    // to show that a repeat gets no headline of its own.
    auto again = disclosure(u"account"_qs, u"a"_qs);
    again.title = u"Same identity, other title"_qs;
    AIPermissionSheetState sheet({disclosure(u"account"_qs, u"a"_qs, u"I agree."_qs),
                                  disclosure(u"personal"_qs, u"b"_qs), again,
                                  disclosure(u"personal"_qs, u"c"_qs, u"Me too."_qs)},
                                 user(u"tenant"_qs, Role::owner, AccountKind::business, true), {}, {});
    QCOMPARE(sheet.title(), u"Title a"_qs);
    QStringList headlines;
    for (const QVariant &section : sheet.sections())
        headlines.append(section.toMap().value(u"headline"_qs).toString());
    // One section per disclosure, in the given order. The first has no headline because its title
    // is already the sheet's title, and the third none because it repeats the first.
    QCOMPARE(headlines, (QStringList{QString(), u"Title b"_qs, QString(), u"Title c"_qs}));
    QCOMPARE(sheet.sections().at(1).toMap().value(u"paragraphs"_qs).toStringList(),
             (QStringList{u"First b"_qs, u"Second b"_qs}));
    // The affirmations present are joined with a space; disclosures without one add nothing. The
    // button titles below come from the last disclosure, not the first.
    QCOMPARE(sheet.affirmationText(), u"I agree. Me too."_qs);
    QCOMPARE(sheet.acceptTitle(), u"Accept c"_qs);
    QCOMPARE(sheet.declineTitle(), u"Decline c"_qs);
}

void TestAIPermissionSheetState::emptySheet()
{
    bool answer = false;
    // The accept callback is left empty: with no disclosures there is nothing to hand to it, and
    // save() goes straight to answering true.
    AIPermissionSheetState sheet({}, std::nullopt, {}, [&](bool allowed) { answer = allowed; });
    QCOMPARE(sheet.title(), QString());
    QCOMPARE(sheet.acceptTitle(), u"Allow"_qs);
    QCOMPARE(sheet.declineTitle(), u"Not now"_qs);
    QVERIFY(sheet.canAllow());
    test::await(sheet.save());
    QVERIFY(answer);
    QVERIFY(!sheet.saving());
}

void TestAIPermissionSheetState::affirmationGatesAccept()
{
    AIPermissionSheetState sheet({disclosure(u"personal"_qs, u"a"_qs, u"I agree."_qs)}, std::nullopt, {}, {});
    QSignalSpy enabled(&sheet, &AIPermissionSheetState::acceptEnabledChanged);
    QVERIFY(!sheet.acceptEnabled());
    sheet.setAffirmed(true);
    QVERIFY(sheet.acceptEnabled());
    // Setting the same value again must not emit, so the spy still holds the one signal from the
    // first call.
    sheet.setAffirmed(true);
    QCOMPARE(enabled.size(), 1);

    AIPermissionSheetState plain({disclosure(u"personal"_qs, u"a"_qs)}, std::nullopt, {}, {});
    QVERIFY(plain.affirmationText().isEmpty());
    QVERIFY(plain.acceptEnabled());
}

void TestAIPermissionSheetState::completesOnce()
{
    QList<bool> answers;
    AIPermissionSheetState sheet({disclosure(u"personal"_qs, u"a"_qs)}, std::nullopt, {},
                                 [&](bool allowed) { answers.append(allowed); });
    sheet.decline();
    sheet.decline();
    // Once the sheet has answered, neither a second decline nor a late allow may reach the
    // callback, so the list keeps its single false.
    sheet.allow();
    QCOMPARE(answers, QList<bool>{false});
    QVERIFY(!sheet.acceptEnabled());
}

void TestAIPermissionSheetState::saveStopsAtFirstFailure_data()
{
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<QString>("failure");
    QTest::newRow("refused") << false << u"Refused by the server."_qs;
    // A cancelled save leaves no failure text, since there is nothing to tell the user; a refusal
    // shows the error's own message.
    QTest::newRow("session changed") << true << QString();
}

void TestAIPermissionSheetState::saveStopsAtFirstFailure()
{
    // The acceptance step over HTTP is tested with the whole road; here only the sheet's part.
    QFETCH(bool, cancelled);
    QFETCH(QString, failure);
    QStringList accepted;
    int completions = 0;
    AIPermissionSheetState sheet(
        {disclosure(u"personal"_qs, u"a"_qs), disclosure(u"personal"_qs, u"b"_qs), disclosure(u"personal"_qs, u"c"_qs)},
        std::nullopt,
        [&](AIDisclosure d) -> QCoro::Task<> {
            // The exception leaves through the returned task and is met where save() awaits it.
            // Scope "a" has been accepted by then, and "c" must not be tried.
            if (d.scope == u"b") {
                if (cancelled)
                    throw CancelledError();
                throw ValidationError(u"Refused by the server."_qs);
            }
            accepted.append(d.scope);
            co_return;
        },
        [&](bool) { ++completions; });
    QSignalSpy saving(&sheet, &AIPermissionSheetState::savingChanged);
    test::await(sheet.save());
    QCOMPARE(accepted, QStringList{u"a"_qs});
    QCOMPARE(sheet.failure(), failure);
    QCOMPARE(completions, 0);
    // Two changes: saving goes on at the start and off again although the step threw.
    QCOMPARE(saving.size(), 2);
    QVERIFY(!sheet.saving());
    // No answer was given, so the sheet stays open for another attempt.
    QVERIFY(sheet.acceptEnabled());
}

// The test class is declared in this .cpp with Q_OBJECT, so moc's output is included here, after
// the class definition it needs.
OSTRANE_TEST_MAIN(TestAIPermissionSheetState)
#include "tst_AIPermissionSheetState.moc"
