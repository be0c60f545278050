#include "support/standin/StandInAccount.h"

#include "support/TestRegistry.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

using namespace ostrane::test;

namespace {

const QString kContacts = QStringLiteral("tenants/t-harbour/contacts");

struct Answer {
    int status = 0;
    QJsonObject body;
};

} // namespace

/// The stand-in's seeded account over real HTTP: its sign-in, and that what the app writes is
/// what it reads next.
class TestStandInAccount : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void signsInOnlyTheSeededLogin_data();
    void signsInOnlyTheSeededLogin();
    void keepsWhatIsWritten();
    void servesPagesWholeAndRefusesWhatItCannotRead_data();
    void servesPagesWholeAndRefusesWhatItCannotRead();

private:
    Answer send(const QByteArray &method, const QString &path, const QJsonObject &body = {},
                const QByteArray &token = "Bearer stand-in-session-maya");

    std::unique_ptr<StubApiServer> m_server;
    StandInAccount m_account;
    QNetworkAccessManager m_network;
};

void TestStandInAccount::init()
{
    m_account = StandInAccount();
    QVERIFY2(m_account.load(QStringLiteral(OSTRANE_STAND_IN_DATA)), qPrintable(m_account.error()));
    m_server = std::make_unique<StubApiServer>();
    QVERIFY(m_server->start());
    m_server->setFallback([this](const RecordedRequest &request) { return m_account.answer(request); });
}

Answer TestStandInAccount::send(const QByteArray &method, const QString &path, const QJsonObject &body,
                                const QByteArray &token)
{
    QNetworkRequest request(QUrl(m_server->baseUrl().toString() + u'/' + path));
    if (!token.isEmpty())
        request.setRawHeader("Authorization", token);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    const QByteArray bytes = body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact);
    std::unique_ptr<QNetworkReply> reply(m_network.sendCustomRequest(request, method, bytes));
    QEventLoop loop;
    connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
            QJsonDocument::fromJson(reply->readAll()).object()};
}

void TestStandInAccount::signsInOnlyTheSeededLogin_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("status");
    QTest::newRow("seeded password") << QStringLiteral("stand-in 2026") << 200;
    QTest::newRow("wrong password") << QStringLiteral("stand-in 2025") << 401;
    QTest::newRow("no password") << QString() << 401;
}

void TestStandInAccount::signsInOnlyTheSeededLogin()
{
    QFETCH(QString, password);
    QFETCH(int, status);
    const Answer answer =
        send("POST", QStringLiteral("auth/login"),
             {{QStringLiteral("username"), m_account.username()}, {QStringLiteral("password"), password}}, {});
    QCOMPARE(answer.status, status);
    const QJsonObject data = answer.body.value(u"data").toObject();
    QCOMPARE(data.value(u"access_token").toString(), status == 200 ? m_account.sessionToken() : QString());
    QCOMPARE(data.value(u"user").toObject().value(u"tenant").toObject().value(u"id").toString(),
             status == 200 ? QStringLiteral("t-harbour") : QString());
}

void TestStandInAccount::keepsWhatIsWritten()
{
    const QJsonObject draft{{QStringLiteral("name"), QStringLiteral("Rosa Diaz")},
                            {QStringLiteral("numbers"),
                             QJsonArray{QJsonObject{{QStringLiteral("number"), QStringLiteral("+16025550111")}}}}};
    const Answer created = send("POST", kContacts, draft);
    QCOMPARE(created.status, 200);
    const QString id = created.body.value(u"data").toObject().value(u"id").toString();
    QVERIFY(!id.isEmpty());
    const QJsonArray listed = send("GET", kContacts).body.value(u"data").toArray();
    QCOMPARE(listed.last().toObject().value(u"name").toString(), QStringLiteral("Rosa Diaz"));

    const Answer changed =
        send("PATCH", kContacts + u'/' + id, {{QStringLiteral("company"), QStringLiteral("Diaz Co")}});
    QCOMPARE(changed.status, 200);
    const QJsonObject read = send("GET", kContacts + u'/' + id).body.value(u"data").toObject();
    QCOMPARE(read.value(u"company").toString(), QStringLiteral("Diaz Co"));
    QCOMPARE(read.value(u"name").toString(), QStringLiteral("Rosa Diaz"));

    QCOMPARE(send("DELETE", kContacts + u'/' + id).status, 204);
    QCOMPARE(send("GET", kContacts + u'/' + id).status, 404);
    QCOMPARE(send("GET", kContacts).body.value(u"data").toArray().size(), listed.size() - 1);

    // A call that just ended is first in the history.
    m_account.prepend(QStringLiteral("call-history"), {{QStringLiteral("id"), QStringLiteral("c-new")}});
    const QJsonObject page = send("GET", QStringLiteral("call-history")).body;
    const QJsonArray history = page.value(u"data").toArray();
    QCOMPARE(history.first().toObject().value(u"id").toString(), QStringLiteral("c-new"));
    // Its paging counts it.
    QCOMPARE(page.value(u"paging").toObject().value(u"total_items").toInt(), int(history.size()));
}

void TestStandInAccount::servesPagesWholeAndRefusesWhatItCannotRead_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("token");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("keys");
    const QByteArray maya = "Bearer stand-in-session-maya";
    QTest::newRow("a resource, in its envelope")
        << QByteArray("GET") << QStringLiteral("me") << maya << 200 << QStringList{QStringLiteral("data")};
    QTest::newRow("a page, whole") << QByteArray("GET") << QStringLiteral("call-history?page=1&limit=50") << maya << 200
                                   << QStringList{QStringLiteral("data"), QStringLiteral("paging")};
    QTest::newRow("an item of a page") << QByteArray("GET") << QStringLiteral("call-history/c-1001") << maya << 200
                                       << QStringList{QStringLiteral("data")};
    QTest::newRow("nothing there") << QByteArray("GET") << QStringLiteral("call-history/c-404") << maya << 404
                                   << QStringList{QStringLiteral("error")};
    QTest::newRow("no session") << QByteArray("GET") << QStringLiteral("me") << QByteArray() << 401
                                << QStringList{QStringLiteral("error")};
    QTest::newRow("another session") << QByteArray("GET") << QStringLiteral("me") << QByteArray("Bearer other") << 401
                                     << QStringList{QStringLiteral("error")};
}

void TestStandInAccount::servesPagesWholeAndRefusesWhatItCannotRead()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, token);
    QFETCH(int, status);
    QFETCH(QStringList, keys);
    const Answer answer = send(method, path, {}, token);
    QCOMPARE(answer.status, status);
    QCOMPARE(answer.body.keys(), keys);
}

OSTRANE_TEST_MAIN(TestStandInAccount)
#include "tst_StandInAccount.moc"
