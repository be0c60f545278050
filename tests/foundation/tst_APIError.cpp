/*
 * Checks what a failed API reply turns into: readDetail parses the body into an optional detail,
 * and an APIError built from the status and that detail supplies a long description and a short
 * message. Tables drive two of the tests: Qt Test runs a slot ending in _data first, then calls
 * the slot of the same name once per row, and QFETCH looks columns up by name and type, so each
 * pair must change together. The retry header is parsed separately, straight from its raw bytes.
 */
#include "foundation/api/APIError.h"
#include "support/TestRegistry.h"

#include <QTest>

using namespace ostrane;

class TestAPIError : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void texts_data();
    void texts();
    void readsWholeDetail();
    void retryAfter_data();
    void retryAfter();
};

void TestAPIError::texts_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("shortMessage");

    // A 401 with no code, or with a code that has no text of its own, gets this fixed sentence,
    // and the server's "M" is dropped.
    const QString expired = u"Your session has expired. Please sign in again."_qs;
    QTest::newRow("401 without body") << 401 << QByteArray() << expired << expired;
    QTest::newRow("401 other code") << 401 << QByteArray(R"({"error":{"code":"nope","message":"M"}})") << expired
                                    << expired;
    QTest::newRow("401 message without code")
        << 401 << QByteArray(R"({"error":{"message":"M"}})") << expired << expired;
    // This code selects a fixed text, so "M" is ignored here as well.
    QTest::newRow("401 invalid credentials")
        << 401 << QByteArray(R"({"error":{"code":"invalid_credentials","message":"M"}})")
        << u"The username or password is incorrect."_qs << u"The username or password is incorrect."_qs;
    // With invalid_code the server's own message survives a 401. The field is left out of the
    // description, yet the short message still prefers it and becomes "bad".
    QTest::newRow("401 invalid code, fields not added")
        << 401
        << QByteArray(
               R"({"error":{"code":"invalid_code","message":"Code is wrong.","fields":[{"path":"code","message":"bad"}]}})")
        << u"Code is wrong."_qs << u"bad"_qs;
    QTest::newRow("409 stale revision") << 409 << QByteArray(R"({"error":{"code":"stale_revision","message":"M"}})")
                                        << u"Someone else changed these settings. Reload before saving again."_qs
                                        << u"Someone else changed these settings. Reload before saving again."_qs;
    // Codes are matched by exact case, so this one misses the stale_revision text and the server's
    // message is shown instead.
    QTest::newRow("409 code case counts")
        << 409 << QByteArray(R"({"error":{"code":"STALE_REVISION","message":"Changed."}})") << u"Changed."_qs
        << u"Changed."_qs;
    QTest::newRow("409 without detail") << 409 << QByteArray() << u"The server returned an error (409)."_qs
                                        << u"The server returned an error (409)."_qs;
    // Each field adds one "path: message" line to the description. The short message takes the
    // first field's text without its path: "is invalid".
    QTest::newRow("422 with two fields")
        << 422
        << QByteArray(
               R"({"error":{"message":"Check the form.","fields":[{"path":"email","message":"is invalid"},{"path":"name","message":"can't be blank"}]}})")
        << u"Check the form.\nemail: is invalid\nname: can't be blank"_qs << u"is invalid"_qs;
    QTest::newRow("422 empty fields") << 422 << QByteArray(R"({"error":{"message":"Check the form.","fields":[]}})")
                                      << u"Check the form."_qs << u"Check the form."_qs;
    // A body that is not JSON yields no detail, which leaves the status number as the source of
    // the text.
    QTest::newRow("500 html body") << 500 << QByteArray("<html>oops</html>")
                                   << u"The server returned an error (500)."_qs
                                   << u"The server returned an error (500)."_qs;
    // Decoding is all or nothing: a string where the list of fields belongs loses the well-formed
    // "M" too.
    QTest::newRow("fields of the wrong type spoil the body")
        << 400 << QByteArray(R"({"error":{"message":"M","fields":"email"}})")
        << u"The server returned an error (400)."_qs << u"The server returned an error (400)."_qs;
    QTest::newRow("optional member of the wrong type spoils the body")
        << 400 << QByteArray(R"({"error":{"message":"M","recording":{"recording":true}}})")
        << u"The server returned an error (400)."_qs << u"The server returned an error (400)."_qs;
    // Every error has a text to show, whatever the server leaves blank.
    QTest::newRow("blank message") << 422 << QByteArray(R"({"error":{"code":"x","message":" "}})")
                                   << u"The server returned an error (422)."_qs
                                   << u"The server returned an error (422)."_qs;
    // The status sentence replaces the blank message, and the field lines are still appended to
    // it.
    QTest::newRow("blank message with a field")
        << 422 << QByteArray(R"({"error":{"message":"","fields":[{"path":"name","message":"can't be blank"}]}})")
        << u"The server returned an error (422).\nname: can't be blank"_qs << u"can't be blank"_qs;
    // The field line is kept with nothing after the colon. A blank field text is no use as a short
    // message, so that falls back to the whole description.
    QTest::newRow("blank field message")
        << 422 << QByteArray(R"({"error":{"message":"Check the form.","fields":[{"path":"name","message":""}]}})")
        << u"Check the form.\nname: "_qs << u"Check the form.\nname: "_qs;
    // A blank message under invalid_code falls back to the status sentence, not to the expired
    // session text.
    QTest::newRow("401 invalid code without a message")
        << 401 << QByteArray(R"({"error":{"code":"invalid_code","message":""}})")
        << u"The server returned an error (401)."_qs << u"The server returned an error (401)."_qs;
    // Null counts as absent, unlike a value of the wrong type, so the message is still read.
    QTest::newRow("null members are absent")
        << 400 << QByteArray(R"({"error":{"code":null,"message":"M","fields":null,"contact":null}})") << u"M"_qs
        << u"M"_qs;
}

void TestAPIError::texts()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, description);
    QFETCH(QString, shortMessage);
    const APIError error(status, APIError::readDetail(body));
    QCOMPARE(error.errorDescription(), description);
    QCOMPARE(error.description(), description);
    // what() hands out bytes, so they are decoded as UTF-8 before the comparison.
    QCOMPARE(QString::fromUtf8(error.what()), description);
    QCOMPARE(error.shortMessage(), shortMessage);
}

void TestAPIError::readsWholeDetail()
{
    // The "other" member sits beside "error" and must not disturb the reading.
    const QByteArray body =
        R"({"error":{"code":"ai_permission_required","message":"Allow AI.","call":{"status":"ended"},
        "recording":{"shown":true,"paused":false},"contact":{"id":7,"tags":["a"]},
        "permissions":[{"scope":"summaries","kind":"account","version":"3","title":"T","body":["p1","p2"],
                        "accept":"Allow","decline":"Not now","processors":["X"]}]},"other":1})";
    const std::optional<APIError::Detail> detail = APIError::readDetail(body);
    // QVERIFY leaves the slot on failure, which keeps the dereferences below from touching an
    // empty optional.
    QVERIFY(detail);
    QCOMPARE(detail->code, u"ai_permission_required"_qs);
    QCOMPARE(detail->call->status, u"ended"_qs);
    // The middle member stays unset because the body doesn't mention it. The outer parentheses
    // keep the commas in the braces from splitting the macro's arguments.
    QCOMPARE(detail->recording, (CallRecordingView{true, std::nullopt, false}));
    QVERIFY(*detail->contact == JSONValue(JSONObject{{u"id"_qs, 7}, {u"tags"_qs, JSONArray{JSONValue(u"a"_qs)}}}));
    QCOMPARE(detail->permissions->size(), 1);
    const AIDisclosure &disclosure = detail->permissions->constFirst();
    // The identity joins kind and scope with a colon, so "account" and "summaries" give
    // "account:summaries".
    QCOMPARE(disclosure.identity(), u"account:summaries"_qs);
    QCOMPARE(disclosure.body, (QList<QString>{u"p1"_qs, u"p2"_qs}));
    QVERIFY(!disclosure.affirmation);

    // This error is built without any reply, so its status, code and text come from the factory
    // itself.
    const APIError declined = APIError::aiDeclined();
    QCOMPARE(declined.status(), 403);
    QCOMPARE(declined.code(), u"ai_declined"_qs);
    QCOMPARE(declined.description(), u"Nothing was shared with the AI provider."_qs);
    QVERIFY(!declined.retryAfter());
}

void TestAPIError::retryAfter_data()
{
    QTest::addColumn<QByteArray>("header");
    // An empty optional stands for a header that could not be read, which keeps it distinct from a
    // wait of zero seconds.
    QTest::addColumn<std::optional<qint64>>("seconds");

    QTest::newRow("plain") << QByteArray("30") << std::optional<qint64>(30);
    QTest::newRow("blanks and tabs") << QByteArray(" \t30 \t") << std::optional<qint64>(30);
    QTest::newRow("plus") << QByteArray("+30") << std::optional<qint64>(30);
    // The sign is kept and nothing is clamped, so a caller can receive a negative wait.
    QTest::newRow("minus") << QByteArray("-5") << std::optional<qint64>(-5);
    QTest::newRow("unit") << QByteArray("30s") << std::optional<qint64>();
    QTest::newRow("HTTP date") << QByteArray("Wed, 21 Oct 2026 07:28:00 GMT") << std::optional<qint64>();
    QTest::newRow("sign alone") << QByteArray("-") << std::optional<qint64>();
    // Spaces and tabs are trimmed at the ends, but a line break makes the value unreadable.
    QTest::newRow("line break") << QByteArray("30\n") << std::optional<qint64>();
    // Twenty digits exceed the qint64 maximum of 9223372036854775807. The value is refused,
    // neither wrapped nor capped.
    QTest::newRow("too large") << QByteArray("99999999999999999999") << std::optional<qint64>();
    QTest::newRow("empty") << QByteArray() << std::optional<qint64>();
}

void TestAPIError::retryAfter()
{
    QFETCH(QByteArray, header);
    QFETCH(std::optional<qint64>, seconds);
    QCOMPARE(APIError::readRetryAfter(header), seconds);
}

// The moc include that follows is needed because the Q_OBJECT class is declared in a source file
// and not in a header.
OSTRANE_TEST_MAIN(TestAPIError)
#include "tst_APIError.moc"
