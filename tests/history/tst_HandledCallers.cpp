/*
 * Runs loading, marking and unmarking of handled callers against a stub server, checking both what
 * comes back and what was sent. A case builds its own SessionFixture, routes a method and path to
 * a canned reply, then awaits the call under test. Loading turns its failures into an empty table,
 * while marking and unmarking let theirs out as typed errors. Routing the same method and path
 * again replaces the earlier reply, and several cases rely on that to go through one reply after
 * another.
 */
#include "foundation/api/APIError.h"
#include "foundation/core/Errors.h"
#include "history/handled/HandledCallers.h"

#include "support/Failure.h"
#include "support/TestRegistry.h"
#include "support/session/SessionFixture.h"

#include <QJsonArray>
#include <QTest>

using namespace ostrane;
using namespace ostrane::test;

namespace {

// Used both as the stub's route and as the expected path of the recorded request.
const QString kMarks = u"call-history/handled-callers"_qs;

// The time is taken as text, not as a QDateTime, so that a case can also send one that does not
// parse.
QJsonObject mark(const QString &number, const QString &at)
{
    return QJsonObject{{u"number"_qs, number}, {u"handled_at"_qs, at}};
}

// The text should end in Z, which makes the result UTC. Text that does not parse gives an invalid
// QDateTime, not an error.
QDateTime utcAt(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
}

} // namespace

/// Marking waiting callers handled, and the table of marks, over loopback HTTP.
class TestHandledCallers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loadsTheTable_data();
    void loadsTheTable();
    void oneCallerHoweverTheNumberIsWritten();
    void loadNeverThrows();
    void marks();
    void markPutsTheIdInOneSegment();
    void markWithAnUnreadableReply();
    void unmarks();
};

// firstTime belongs to the first key in sorted order and is ignored in rows that expect no keys.
void TestHandledCallers::loadsTheTable_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QDateTime>("firstTime");

    QTest::newRow("data null") << QByteArray(R"({"data": null})") << QStringList() << QDateTime();
    QTest::newRow("no data key") << QByteArray(R"({"marks": []})") << QStringList() << QDateTime();
    QTest::newRow("empty list") << QByteArray(R"({"data": []})") << QStringList() << QDateTime();
    // One number marked twice yields one entry. This row and the next swap the order of the marks,
    // so neither "first wins" nor "last wins" would pass both. The key is the number without +1:
    // +14805550123 becomes 4805550123.
    QTest::newRow("latest time wins, later first")
        << QByteArray(R"({"data": [{"number": "+14805550123", "handled_at": "2026-12-15T10:00:00Z"},
                                    {"number": "+14805550123", "handled_at": "2026-12-14T10:00:00Z"}]})")
        << QStringList{u"4805550123"_qs} << utcAt("2026-12-15T10:00:00Z");
    // The expected time keeps its 250 milliseconds; a load that dropped the fraction would give
    // 10:00:00.000 and fail here.
    QTest::newRow("latest time wins, later last")
        << QByteArray(R"({"data": [{"number": "+14805550123", "handled_at": "2026-12-14T10:00:00Z"},
                                    {"number": "+14805550123", "handled_at": "2026-12-15T10:00:00.250Z"}]})")
        << QStringList{u"4805550123"_qs} << QDateTime::fromString(u"2026-12-15T10:00:00.250Z"_qs, Qt::ISODateWithMs);
    // A time that is present but does not parse costs only its own mark.
    QTest::newRow("unreadable time left out, others kept")
        << QByteArray(R"({"data": [{"number": "+14805550123", "handled_at": "yesterday"},
                                    {"number": "+14805550124", "handled_at": "2026-12-14T10:00:00Z"}]})")
        << QStringList{u"4805550124"_qs} << utcAt("2026-12-14T10:00:00Z");
    // A mark without the handled_at key makes the reply undecodable, so the sound second mark is
    // lost as well and the table is empty.
    QTest::newRow("missing time fails the whole reply") << QByteArray(R"({"data": [{"number": "+14805550123"},
                                    {"number": "+14805550124", "handled_at": "2026-12-14T10:00:00Z"}]})")
                                                        << QStringList() << QDateTime();
    QTest::newRow("a number without numerals is nobody to call back")
        << QByteArray(R"({"data": [{"number": "anonymous", "handled_at": "2026-12-14T10:00:00Z"}]})") << QStringList()
        << QDateTime();
}

void TestHandledCallers::loadsTheTable()
{
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, keys);
    QFETCH(QDateTime, firstTime);
    SessionFixture f;
    f.signIn(u"tok"_qs);
    // The body is given raw, without StubResponse::data, because some rows need the data key to be
    // null or absent.
    f.server.route("GET", kMarks, StubResponse{.body = reply});

    const HandledTable table = await(loadHandledCallers(f.session.get()));
    // Sorted so that the comparison does not depend on the order in which keys() lists them.
    QStringList got = table.byKey().keys();
    got.sort();
    QCOMPARE(got, keys);
    // first() must not be called on an empty list, so rows without keys skip the time check.
    if (!keys.isEmpty())
        QCOMPARE(table.handledAt(keys.first()), firstTime);
    const RecordedRequest &sent = f.server.requests().constLast();
    QCOMPARE(sent.method, QByteArray("GET"));
    QCOMPARE(sent.path, kMarks); // a whole path: no tenant prefix
    QVERIFY(sent.query.isEmpty());
    QVERIFY(sent.body.isEmpty());
}

// The server sends a mark's number as written when the call came in; the waiting-callers
// lists look callers up by number key. Both go through the one key.
void TestHandledCallers::oneCallerHoweverTheNumberIsWritten()
{
    SessionFixture f;
    f.signIn(u"tok"_qs);
    // Three marks make two callers: the first two share the key 4805550123 and keep the later
    // time, 15 December, while 204 is a key of its own.
    f.server.route("GET", kMarks,
                   StubResponse::data(QJsonArray{mark(u"+1 (480) 555-0123"_qs, u"2026-12-14T10:00:00Z"_qs),
                                                 mark(u"4805550123"_qs, u"2026-12-15T09:00:00Z"_qs),
                                                 mark(u"204"_qs, u"2026-12-13T09:00:00Z"_qs)}));
    const HandledTable table = await(loadHandledCallers(f.session.get()));
    QCOMPARE(table.size(), 2);
    QCOMPARE(table.handledAt(u"480.555.0123"_qs), utcAt("2026-12-15T09:00:00Z"));
    QCOMPARE(table.handledAt(u"+14805550123"_qs), utcAt("2026-12-15T09:00:00Z"));
    QCOMPARE(table.handledAt(u"204"_qs), utcAt("2026-12-13T09:00:00Z"));
    // Keys are matched whole: 2040 starts with 204 but is another caller. An empty number finds
    // nobody.
    QCOMPARE(table.handledAt(u"2040"_qs), std::nullopt);
    QCOMPARE(table.handledAt(QString()), std::nullopt);

    // A mark noted later (the screen's own table after marking) lands on the same caller.
    HandledTable own = table;
    // This spelling reduces to the key already held, so the newer time replaces 15 December and
    // the size stays 2.
    own.note(u"(480) 555-0123"_qs, utcAt("2026-12-16T08:00:00Z"));
    QCOMPARE(own.size(), 2);
    QCOMPARE(own.handledAt(u"4805550123"_qs), utcAt("2026-12-16T08:00:00Z"));
    own.note(u"4805550123"_qs, utcAt("2026-12-01T08:00:00Z")); // older: kept as it was
    QCOMPARE(own.handledAt(u"4805550123"_qs), utcAt("2026-12-16T08:00:00Z"));
}

// Each block sets up a different reason for having no marks. The caller gets an empty table every
// time, so an empty result alone does not tell a failure from a list without marks.
void TestHandledCallers::loadNeverThrows()
{
    {
        SessionFixture f; // nobody signed in, no record: nothing is sent
        f.session->setRestoring(false);
        QVERIFY(await(loadHandledCallers(f.session.get())).isEmpty());
        QVERIFY(f.server.requestsTo("GET", kMarks).isEmpty());
    }
    {
        SessionFixture f;
        f.signIn(u"tok"_qs);
        // The refusal still reaches the session, which signs out and keeps an error, though the
        // load itself reports nothing.
        f.server.route("GET", kMarks,
                       StubResponse::json(401,
                                          QJsonObject{{u"error"_qs,
                                                       QJsonObject{{u"code"_qs, u"expired"_qs},
                                                                   {u"message"_qs, u"Signed out."_qs}}}}));
        QVERIFY(await(loadHandledCallers(f.session.get())).isEmpty());
        QVERIFY(!f.session->isSignedIn()); // the session acted on the refused token
        QVERIFY(f.session->error().has_value());
    }
    {
        SessionFixture f;
        f.signIn(u"tok"_qs);
        // A server failure, unlike the 401 above, leaves the user signed in.
        f.server.route("GET", kMarks, StubResponse::json(500, QJsonObject{}));
        QVERIFY(await(loadHandledCallers(f.session.get())).isEmpty());
        QVERIFY(f.session->isSignedIn());
    }
    // A null session is accepted and gives an empty table too.
    QVERIFY(await(loadHandledCallers(nullptr)).isEmpty());
}

void TestHandledCallers::marks()
{
    SessionFixture f;
    f.signIn(u"tok"_qs);
    f.server.route("POST", u"call-history/c-1/handled"_qs,
                   StubResponse::data(mark(u"+14805550123"_qs, u"2026-12-15T10:00:00Z"_qs)));
    // The parentheses around HandledMark are needed: the preprocessor would otherwise take the
    // comma inside the braces as one between macro arguments.
    QCOMPARE(await(markCallHandled(f.session.get(), u"c-1"_qs)),
             (HandledMark{u"+14805550123"_qs, utcAt("2026-12-15T10:00:00Z")}));

    // A time that is present but unreadable still counts as a successful mark: the number is kept
    // and the time is nullopt. Callers must therefore be ready for a mark without a time.
    f.server.route("POST", u"call-history/c-1/handled"_qs,
                   StubResponse::data(mark(u"+14805550123"_qs, u"not a time"_qs)));
    QCOMPARE(await(markCallHandled(f.session.get(), u"c-1"_qs)), (HandledMark{u"+14805550123"_qs, std::nullopt}));
    const RecordedRequest &sent = f.server.requests().constLast();
    QCOMPARE(sent.method, QByteArray("POST"));
    // The call id in the path is all the server is told; the POST carries no body.
    QVERIFY(sent.body.isEmpty());
    QCOMPARE(sent.header("Authorization"), QByteArray("Bearer tok"));
}

void TestHandledCallers::markPutsTheIdInOneSegment()
{
    SessionFixture f;
    f.signIn(u"tok"_qs);
    // The id a/b?x=1#y must arrive as one path segment, so / becomes %2F, ? becomes %3F, = becomes
    // %3D and # becomes %23. Left as they are, the slash would add a segment, the question mark
    // would start a query and the hash would start a fragment.
    f.server.route("POST", u"call-history/a%2Fb%3Fx%3D1%23y/handled"_qs,
                   StubResponse::data(mark(u"204"_qs, u"2026-12-15T10:00:00Z"_qs)));
    QCOMPARE(await(markCallHandled(f.session.get(), u"a/b?x=1#y"_qs)).number, u"204"_qs);
    // An empty query shows that ?x=1 stayed inside the path.
    QCOMPARE(f.server.requests().constLast().query, QString());

    // Unmarking has to encode the id in the same way, or it would address another call than the
    // one marked.
    f.server.route("DELETE", u"call-history/a%2Fb%3Fx%3D1%23y/handled"_qs, StubResponse{.status = 204});
    await(unmarkCallHandled(f.session.get(), u"a/b?x=1#y"_qs));
    QCOMPARE(f.server.requests().constLast().method, QByteArray("DELETE"));

    // Ids that could climb out of the call are refused before anything is sent.
    const qsizetype sent = f.server.requests().size();
    // A slash alone is allowed, as above, but a ".." segment is not, and neither is an empty id,
    // which would leave the segment blank.
    QVERIFY(errorAs<ValidationError>(failureOf(markCallHandled(f.session.get(), u".."_qs))));
    QVERIFY(errorAs<ValidationError>(failureOf(markCallHandled(f.session.get(), u"a/../../me"_qs))));
    QVERIFY(errorAs<ValidationError>(failureOf(unmarkCallHandled(f.session.get(), QString()))));
    // The unchanged count shows that the ids were refused locally and not by the server.
    QCOMPARE(f.server.requests().size(), sent);
}

void TestHandledCallers::markWithAnUnreadableReply()
{
    SessionFixture f;
    f.signIn(u"tok"_qs);
    // The handled_at key is absent here, not merely unreadable, so decoding fails and the mark
    // ends in a ValidationError whose description is worded for the user.
    f.server.route("POST", u"call-history/c-1/handled"_qs, StubResponse::data(QJsonObject{{u"number"_qs, u"204"_qs}}));
    const auto unreadable = errorAs<ValidationError>(failureOf(markCallHandled(f.session.get(), u"c-1"_qs)));
    QVERIFY(unreadable);
    QCOMPARE(unreadable->description(),
             u"The server returned data this app could not read. Please update the app or contact support."_qs);

    // A refusal by the server comes out as another type, APIError, which carries the HTTP status.
    f.server.route("POST", u"call-history/c-1/handled"_qs, StubResponse::json(404, QJsonObject{}));
    const auto refused = errorAs<APIError>(failureOf(markCallHandled(f.session.get(), u"c-1"_qs)));
    QVERIFY(refused);
    QCOMPARE(refused->status(), 404);
}

void TestHandledCallers::unmarks()
{
    SessionFixture f;
    f.signIn(u"tok"_qs);
    f.server.route("DELETE", u"call-history/c-1/handled"_qs, StubResponse{.status = 204});
    await(unmarkCallHandled(f.session.get(), u"c-1"_qs));
    // The body of a successful DELETE does not matter: text that is not JSON passes just like the
    // empty 204.
    f.server.route("DELETE", u"call-history/c-1/handled"_qs, StubResponse{.status = 200, .body = "not json"});
    await(unmarkCallHandled(f.session.get(), u"c-1"_qs));
    // Counted before the refused request below, so the two successes are the only ones expected.
    QCOMPARE(f.server.requestsTo("DELETE", u"call-history/c-1/handled"_qs).size(), 2);

    // Only the status decides: a 409 is raised as an APIError, so the caller can tell that the
    // mark was not removed.
    f.server.route("DELETE", u"call-history/c-1/handled"_qs, StubResponse::json(409, QJsonObject{}));
    const auto refused = errorAs<APIError>(failureOf(unmarkCallHandled(f.session.get(), u"c-1"_qs)));
    QVERIFY(refused);
    QCOMPARE(refused->status(), 409);
}

OSTRANE_TEST_MAIN(TestHandledCallers)
#include "tst_HandledCallers.moc"
