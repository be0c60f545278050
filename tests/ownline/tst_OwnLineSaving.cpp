/*
 * Checks what the user's own changes send to the server and what the store and the toasts show
 * afterwards. A test routes a stubbed answer, awaits a store call or BlockNumber::block(), then
 * compares the recorded requests, the stored values and the toast. Behind most checks stands one
 * rule: the store takes over what the server answers, not what was asked for, and a failed or null
 * answer leaves the earlier value in place. init() gives each test, and each row of a table, its
 * own fixture, store and toasts, but loads nothing; tests that need stored values call loadStore()
 * first.
 */
#include "ownline/blocking/BlockNumber.h"
#include "ownline/store/OwnLineStore.h"
#include "support/TestRegistry.h"
#include "ui/toasts/MacToasts.h"

#include "OwnLineReplies.h"

#include <QSignalSpy>
#include <QTest>

using namespace ostrane;
namespace test = ostrane::test;

class TestOwnLineSaving : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void updateLineSendsChangesAndTakesAnswer();
    void overlappingSavesCountedAndNullKeepsLine();
    void failedSaveShowsItsText();
    void savePIN_data();
    void savePIN();
    void voicemailEmail_data();
    void voicemailEmail();
    void boxWritesWithoutBoxDoNothing();
    void greetingSlot();
    void unblockRemovesEveryEntryOfTheId();
    void conferencePINs();
    void screeningKeepsNewestAnswer();
    void blockNumberBody_data();
    void blockNumberBody();

private:
    void loadStore();
    std::unique_ptr<test::SessionFixture> m_fixture;
    std::unique_ptr<OwnLineStore> m_store;
    std::unique_ptr<MacToasts> m_toasts;
};

// Signed in as owner, so that load() also reads call screening, which it leaves out for staff. The
// routes are set up here, but no request is made until a test asks for one.
void TestOwnLineSaving::init()
{
    m_fixture = std::make_unique<test::SessionFixture>();
    m_store = std::make_unique<OwnLineStore>();
    m_toasts = std::make_unique<MacToasts>();
    test::OwnLineReplies::signIn(*m_fixture, u"owner"_qs);
    test::OwnLineReplies::routeAll(m_fixture->server);
}

// The fixture goes last, because it owns the session and the server that the store's calls were
// given.
void TestOwnLineSaving::cleanup()
{
    m_store.reset();
    m_toasts.reset();
    m_fixture.reset();
}

// Clearing the record after the load leaves just the requests of the test itself to be counted.
void TestOwnLineSaving::loadStore()
{
    test::await(m_store->load(m_fixture->session.get()));
    m_fixture->server.clearRequests();
}

void TestOwnLineSaving::updateLineSendsChangesAndTakesAnswer()
{
    // Nothing needs to be loaded for a line change.
    m_fixture->server.route("PATCH", u"me/extension"_qs, test::StubResponse::data(test::OwnLineReplies::line(true)));
    // Two signals are expected for one save: saving goes on when it starts and off when it ends.
    QSignalSpy saving(m_store.get(), &OwnLineStore::savingChanged);
    QVERIFY(test::await(m_store->updateLine({{u"dnd"_qs, true}}, m_fixture->session.get(), m_toasts.get())));
    const auto sent = m_fixture->server.requestsTo("PATCH", u"me/extension"_qs);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].body, QByteArray(R"({"dnd":true})"));
    // The line was never loaded, so this value can only come from the answer to the PATCH.
    QVERIFY(m_store->line()->dnd);
    QCOMPARE(saving.count(), 2);
    QVERIFY(!m_store->saving());
    QVERIFY(!m_toasts->showing());
}

void TestOwnLineSaving::overlappingSavesCountedAndNullKeepsLine()
{
    loadStore();
    const PhoneLine before = *m_store->line();
    // The delays make the two saves overlap: the first is answered after about 50 ms, the second
    // after about 300 ms, which leaves time between them to look at saving().
    m_fixture->server.route("PATCH", u"me/extension"_qs, test::StubResponse::data(QJsonValue::Null).withDelay(50));
    auto first = m_store->updateLine({{u"ring_seconds"_qs, qint64(24)}}, m_fixture->session.get(), m_toasts.get());
    // True before anything is awaited: the call marks the store as saving as soon as it is made,
    // so the controls can't be used in the meantime.
    QVERIFY(m_store->saving());
    m_fixture->server.route("PATCH", u"me/extension"_qs, test::StubResponse::data(QJsonValue::Null).withDelay(300));
    auto second = m_store->updateLine({{u"voicemail_enabled"_qs, false}}, m_fixture->session.get(), m_toasts.get());
    QVERIFY(test::await(std::move(first)));
    // The second save is still under way: the page keeps its controls disabled.
    QVERIFY(m_store->saving());
    QVERIFY(test::await(std::move(second)));
    QVERIFY(!m_store->saving());
    // A null answer leaves the line as it was rather than blanking the page.
    QCOMPARE(*m_store->line(), before);
    // Both changes go out separately and in the order they were made; neither is merged into the
    // other or held back while one is running.
    const auto sent = m_fixture->server.requestsTo("PATCH", u"me/extension"_qs);
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent[0].body, QByteArray(R"({"ring_seconds":24})"));
    QCOMPARE(sent[1].body, QByteArray(R"({"voicemail_enabled":false})"));
}

void TestOwnLineSaving::failedSaveShowsItsText()
{
    loadStore();
    const PhoneLine before = *m_store->line();
    // The server's own words under error.message are what the toast has to show, not a general
    // text.
    m_fixture->server.route(
        "PATCH", u"me/extension"_qs,
        test::StubResponse::json(
            422, QJsonObject{{u"error"_qs, QJsonObject{{u"message"_qs, u"Ring time is too long."_qs}}}}));
    QVERIFY(!test::await(
        m_store->updateLine({{u"ring_seconds"_qs, qint64(60)}}, m_fixture->session.get(), m_toasts.get())));
    QVERIFY(m_toasts->isError());
    QCOMPARE(m_toasts->message(), u"Ring time is too long."_qs);
    // The 60 seconds that were refused must not show up in the line: nothing is written to it
    // ahead of the answer and left there.
    QCOMPARE(*m_store->line(), before);
    QVERIFY(!m_store->saving());

    // Without toasts nothing shows, the rest is the same.
    m_toasts->dismiss();
    // This answer has a good status, but its data is no readable line: the id is a number and the
    // rest is missing. The save has to count as failed all the same.
    m_fixture->server.route("PATCH", u"me/extension"_qs, test::StubResponse::data(QJsonObject{{u"id"_qs, 1}}));
    QVERIFY(!test::await(m_store->updateLine({{u"dnd"_qs, false}}, m_fixture->session.get(), nullptr)));
    QVERIFY(!m_toasts->showing());
}

void TestOwnLineSaving::savePIN_data()
{
    QTest::addColumn<QString>("pin");
    // An empty value here marks a PIN that is refused; savePIN() derives the expected result, the
    // kind of toast and the number of requests from it.
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QString>("toast");
    const QString refused = u"Use 3–10 digits for the PIN."_qs;
    QTest::newRow("four digits") << u"4321"_qs << QByteArray(R"({"pin":"4321"})") << u"Your voicemail PIN is saved."_qs;
    // Ten digits is the upper limit. The PIN travels as a string, so its leading zero is kept.
    QTest::newRow("ten digits") << u"0123456789"_qs << QByteArray(R"({"pin":"0123456789"})")
                                << u"Your voicemail PIN is saved."_qs;
    QTest::newRow("two digits") << u"12"_qs << QByteArray() << refused;
    QTest::newRow("eleven digits") << u"01234567890"_qs << QByteArray() << refused;
    QTest::newRow("a letter") << u"12a4"_qs << QByteArray() << refused;
    // In a regular expression, $ also matches before a final line break, so a check ending in $
    // would let this one through.
    QTest::newRow("a line break after") << u"1234\n"_qs << QByteArray() << refused;
    // These are digits to Unicode, and QChar::isDigit() accepts them, but only 0 to 9 may pass.
    QTest::newRow("other digits") << u"١٢٣٤"_qs << QByteArray() << refused;
    // An empty PATCH would change nothing and still say "saved".
    QTest::newRow("empty") << QString() << QByteArray() << refused;
}

void TestOwnLineSaving::savePIN()
{
    QFETCH(QString, pin);
    QFETCH(QByteArray, sent);
    QFETCH(QString, toast);
    // A stored address that is no e-mail address has nothing to do with the PIN.
    m_fixture->server.route("GET", u"me/voicemail-box"_qs,
                            test::StubResponse::data(test::OwnLineReplies::mailbox(true, {u"ann@example"_qs})));
    loadStore();
    m_fixture->server.route("PATCH", u"me/voicemail-box"_qs,
                            test::StubResponse::data(test::OwnLineReplies::mailbox(true, {u"new@example.com"_qs})));
    const bool saved = test::await(m_store->savePIN(pin, m_fixture->session.get(), m_toasts.get()));
    const auto requests = m_fixture->server.requestsTo("PATCH", u"me/voicemail-box"_qs);
    QCOMPARE(saved, !sent.isEmpty());
    QCOMPARE(m_toasts->message(), toast);
    QCOMPARE(m_toasts->isError(), sent.isEmpty());
    if (sent.isEmpty()) {
        // A refused PIN must be stopped before the request, not by the server's answer.
        QVERIFY(requests.isEmpty());
    } else {
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].body, sent);
        // The new address was not part of the change: the whole box is replaced by the one in the
        // answer.
        QCOMPARE(m_store->mailbox()->emails, QStringList{u"new@example.com"_qs});
    }
}

void TestOwnLineSaving::voicemailEmail_data()
{
    // QVariant lets a cell say three things: invalid leaves the setting alone, while false or an
    // empty list is a real value to be sent.
    QTest::addColumn<QVariant>("notify");
    QTest::addColumn<QVariant>("emails");
    QTest::addColumn<QVariant>("transcribe");
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QString>("error");
    const QVariant none;
    // The stored box: notice on, ann@example.com, transcription on.
    QTest::newRow("nothing changes: no request")
        << none << QVariant(QStringList{u"ann@example.com"_qs}) << none << QByteArray() << QString();
    // Only the setting that was given goes out; the other two are left out of the body rather than
    // repeated.
    QTest::newRow("transcription alone") << none << none << QVariant(false) << QByteArray(R"({"transcribe":false})")
                                         << QString();
    // The lists are compared in order, so moving an address or adding one in front sends the whole
    // list again.
    QTest::newRow("another order is a change")
        << none << QVariant(QStringList{u"b@example.com"_qs, u"ann@example.com"_qs}) << none
        << QByteArray(R"({"emails":["b@example.com","ann@example.com"]})") << QString();
    // An empty list is accepted here because the notice is switched off in the same change; the
    // next row keeps it on and is refused.
    QTest::newRow("off with no addresses") << QVariant(false) << QVariant(QStringList{}) << none
                                           << QByteArray(R"({"emails":[],"notify_by_email":false})") << QString();
    QTest::newRow("on with no addresses")
        << QVariant(true) << QVariant(QStringList{}) << none << QByteArray() << u"Add at least one email address."_qs;
    QTest::newRow("no dot after the at sign") << none << QVariant(QStringList{u"ann@example"_qs}) << none
                                              << QByteArray() << u"“ann@example” isn’t an email address."_qs;
    QTest::newRow("a space") << none << QVariant(QStringList{u"ann lee@example.com"_qs}) << none << QByteArray()
                             << u"“ann lee@example.com” isn’t an email address."_qs;
}

void TestOwnLineSaving::voicemailEmail()
{
    QFETCH(QVariant, notify);
    QFETCH(QVariant, emails);
    QFETCH(QVariant, transcribe);
    QFETCH(QByteArray, sent);
    QFETCH(QString, error);
    loadStore();
    m_fixture->server.route("PATCH", u"me/voicemail-box"_qs, test::StubResponse::data(test::OwnLineReplies::mailbox()));
    // An invalid QVariant would turn into false through toBool() and switch the setting off, so
    // validity has to be asked first.
    const auto optionalBool = [](const QVariant &v) { return v.isValid() ? std::optional(v.toBool()) : std::nullopt; };
    const bool saved = test::await(m_store->updateVoicemailEmail(
        optionalBool(notify), emails.isValid() ? std::optional(emails.toStringList()) : std::nullopt,
        optionalBool(transcribe), m_fixture->session.get(), m_toasts.get()));
    // Having nothing to change counts as success: that row sends no request but still expects
    // true.
    QCOMPARE(saved, error.isEmpty());
    const auto requests = m_fixture->server.requestsTo("PATCH", u"me/voicemail-box"_qs);
    QCOMPARE(requests.size(), sent.isEmpty() ? 0 : 1);
    if (!sent.isEmpty())
        QCOMPARE(requests[0].body, sent);
    // A good save stays silent, with an empty message, whereas a saved PIN is announced.
    QCOMPARE(m_toasts->message(), error);
}

void TestOwnLineSaving::boxWritesWithoutBoxDoNothing()
{
    // The PIN itself is valid and loadStore() was not called, so it is the absent box that makes
    // both calls return false, without a request or a toast.
    QVERIFY(!test::await(m_store->savePIN(u"1234"_qs, m_fixture->session.get(), m_toasts.get())));
    QVERIFY(!test::await(
        m_store->updateVoicemailEmail(true, std::nullopt, std::nullopt, m_fixture->session.get(), m_toasts.get())));
    QVERIFY(m_fixture->server.requests().isEmpty());
    QVERIFY(!m_toasts->showing());
}

void TestOwnLineSaving::greetingSlot()
{
    m_fixture->server.route("PUT", u"me/voicemail-box/greeting-active"_qs,
                            test::StubResponse::data(test::OwnLineReplies::greetings(QJsonValue::Null)));
    // Choosing no greeting has to send an explicit null; leaving the key out would not tell the
    // server to clear the slot.
    test::await(m_store->chooseGreeting(std::nullopt, m_fixture->session.get(), m_toasts.get()));
    test::await(m_store->chooseGreeting(2, m_fixture->session.get(), m_toasts.get()));
    const auto sent = m_fixture->server.requestsTo("PUT", u"me/voicemail-box/greeting-active"_qs);
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent[0].body, QByteArray(R"({"slot":null})"));
    QCOMPARE(sent[1].body, QByteArray(R"({"slot":2})"));
    QVERIFY(m_store->greetings());
    // Slot 2 was asked for last, but the stub answers with no active slot both times, and the
    // answer wins.
    QVERIFY(!m_store->greetings()->active_slot);

    m_fixture->server.route("PUT", u"me/voicemail-box/greeting-active"_qs, test::StubResponse::json(500, {}));
    test::await(m_store->chooseGreeting(1, m_fixture->session.get(), m_toasts.get()));
    QVERIFY(m_toasts->isError());
    // The greetings from the earlier answer survive the failed change.
    QVERIFY(m_store->greetings());
}

void TestOwnLineSaving::unblockRemovesEveryEntryOfTheId()
{
    m_fixture->server.route(
        "GET", u"tenants/t1/blocked-numbers"_qs,
        test::StubResponse::data(QJsonArray{test::OwnLineReplies::blockedNumber(u"b1"_qs, u"+14805550199"_qs),
                                            test::OwnLineReplies::blockedNumber(u"b2"_qs, u"+16025550100"_qs),
                                            test::OwnLineReplies::blockedNumber(u"b1"_qs, u"+14805550199"_qs)}));
    loadStore();
    m_fixture->server.route("DELETE", u"tenants/t1/blocked-numbers/b1"_qs, test::StubResponse::data({}));
    test::await(m_store->unblock(m_store->blocked().first(), m_fixture->session.get(), m_toasts.get()));
    QCOMPARE(m_fixture->server.requestsTo("DELETE", u"tenants/t1/blocked-numbers/b1"_qs).size(), 1);
    // With b1 listed twice around b2, removing a single entry would leave two. One DELETE is
    // enough, as both entries share the id.
    QCOMPARE(m_store->blocked().size(), 1);
    QCOMPARE(m_store->blocked().first().id, u"b2"_qs);
    QCOMPARE(m_toasts->message(), u"(480) 555-0199 can call again."_qs);
    QVERIFY(!m_toasts->isError());
}

void TestOwnLineSaving::conferencePINs()
{
    loadStore();
    QJsonObject fresh = test::OwnLineReplies::conference();
    fresh.insert(u"host_pin"_qs, u"5555"_qs);
    m_fixture->server.route("POST", u"me/conference/reset-pins"_qs, test::StubResponse::data(fresh));
    test::await(m_store->resetConferencePINs(m_fixture->session.get(), m_toasts.get()));
    const auto sent = m_fixture->server.requestsTo("POST", u"me/conference/reset-pins"_qs);
    QCOMPARE(sent.size(), 1);
    // The reset is a bare POST without a body; the new PINs are made by the server and read from
    // its answer.
    QVERIFY(sent[0].body.isEmpty());
    QCOMPARE(m_store->conference()->host_pin, u"5555"_qs);
    QVERIFY(!m_toasts->showing());
    m_fixture->server.route("POST", u"me/conference/reset-pins"_qs, test::StubResponse::data(QJsonValue::Null));
    test::await(m_store->resetConferencePINs(m_fixture->session.get(), m_toasts.get()));
    // A null answer must not wipe the PINs: the 5555 from the first reset stays.
    QCOMPARE(m_store->conference()->host_pin, u"5555"_qs);
}

void TestOwnLineSaving::screeningKeepsNewestAnswer()
{
    loadStore();
    // The first change is answered last: its answer is older than the second's and is dropped.
    m_fixture->server.route("PATCH", u"tenants/t1/call-screening"_qs,
                            test::StubResponse::data(test::OwnLineReplies::screening(false)).withDelay(300));
    auto older = m_store->updateScreening({{u"enabled"_qs, false}}, m_fixture->session.get(), m_toasts.get());
    // The second answer is routed only once the first request has arrived, which ties the slow
    // answer to the older change.
    QTRY_COMPARE(m_fixture->server.requestsTo("PATCH", u"tenants/t1/call-screening"_qs).size(), 1);
    m_fixture->server.route("PATCH", u"tenants/t1/call-screening"_qs,
                            test::StubResponse::data(test::OwnLineReplies::screening(true, u"screen_all"_qs)));
    test::await(
        m_store->updateScreening({{u"handling"_qs, u"screen_all"_qs}}, m_fixture->session.get(), m_toasts.get()));
    // The older call is awaited to its end, so its late answer has been through the store before
    // the checks. Had it been taken over, enabled would be false.
    test::await(std::move(older));
    QCOMPARE(m_store->screening()->handling, u"screen_all"_qs);
    QVERIFY(m_store->screening()->enabled);
    const auto sent = m_fixture->server.requestsTo("PATCH", u"tenants/t1/call-screening"_qs);
    QCOMPARE(sent[0].body, QByteArray(R"({"enabled":false})"));
    QCOMPARE(sent[1].body, QByteArray(R"({"handling":"screen_all"})"));

    m_fixture->server.route("PATCH", u"tenants/t1/call-screening"_qs,
                            test::StubResponse::json(
                                403, QJsonObject{{u"error"_qs, QJsonObject{{u"message"_qs, u"Only owners can."_qs}}}}));
    test::await(
        m_store->updateScreening({{u"frequency"_qs, u"until_passed"_qs}}, m_fixture->session.get(), m_toasts.get()));
    QCOMPARE(m_toasts->message(), u"Only owners can."_qs);
    // The refused until_passed is not kept; the frequency stays as last answered.
    QCOMPARE(m_store->screening()->frequency, u"every_time"_qs);
}

void TestOwnLineSaving::blockNumberBody_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QString>("toast");
    QTest::newRow("national number, no note")
        << u"(480) 555-0123"_qs << QString()
        << QByteArray(R"({"note":null,"phone_number":"+14805550123","spam":false})")
        << u"(480) 555-0123 is blocked."_qs;
    // Blanks are neither trimmed nor turned into null, unlike a note that is missing, which is
    // sent as null. Outside +1 the toast shows the number in its international form.
    QTest::newRow("a note of blanks is sent as typed")
        << u"+44 20 7946 0958"_qs << u"  "_qs
        << QByteArray(R"({"note":"  ","phone_number":"+442079460958","spam":false})")
        << u"+442079460958 is blocked."_qs;
    QTest::newRow("letters") << u"call me"_qs << QString() << QByteArray()
                             << u"Use a phone number, including its country code."_qs;
    QTest::newRow("too short") << u"555-0123"_qs << QString() << QByteArray()
                               << u"Enter a full phone number, such as +1 480 555 0123."_qs;
}

void TestOwnLineSaving::blockNumberBody()
{
    QFETCH(QString, typed);
    QFETCH(QString, note);
    QFETCH(QByteArray, sent);
    QFETCH(QString, toast);
    // The stub answers with the number +1, yet the toast is expected to name the typed number, so
    // its text comes from the input and not from the answer.
    m_fixture->server.route("POST", u"tenants/t1/blocked-numbers"_qs,
                            test::StubResponse::data(test::OwnLineReplies::blockedNumber(u"b9"_qs, u"+1"_qs)));
    const bool blocked = test::await(BlockNumber::block(typed, note, m_fixture->session.get(), m_toasts.get()));
    QCOMPARE(blocked, !sent.isEmpty());
    const auto requests = m_fixture->server.requestsTo("POST", u"tenants/t1/blocked-numbers"_qs);
    QCOMPARE(requests.size(), sent.isEmpty() ? 0 : 1);
    if (!sent.isEmpty())
        QCOMPARE(requests[0].body, sent);
    QCOMPARE(m_toasts->message(), toast);
    // Both outcomes raise a toast; only the refused numbers raise it as an error.
    QCOMPARE(m_toasts->isError(), sent.isEmpty());
}

OSTRANE_TEST_MAIN(TestOwnLineSaving)
#include "tst_OwnLineSaving.moc"
