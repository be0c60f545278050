#include "foundation/api/ServerAddress.h"
#include "foundation/core/Errors.h"
#include "support/TestRegistry.h"

#include <QTest>

using namespace ostrane;

namespace {
const QString kRefused =
    QStringLiteral("Enter an HTTPS API address ending in /v1. Local HTTP is available only in development.");
const QString kInvalid = QStringLiteral("This server address is invalid.");
} // namespace

class TestServerAddress : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data();
    void parse();
    void equalForms();
};

void TestServerAddress::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("allowLocalHTTP");
    QTest::addColumn<QString>("expected"); // the normalised address, or the failure's message

    QTest::newRow("blanks and line breaks around")
        << u" \t https://api.example.com/v1\r\n "_qs << false << u"https://api.example.com/v1/"_qs;
    QTest::newRow("no path") << u"https://api.example.com"_qs << false << u"https://api.example.com/v1/"_qs;
    QTest::newRow("port and deeper path")
        << u"https://api.example.com:8443/base/v1"_qs << false << u"https://api.example.com:8443/base/v1/"_qs;
    QTest::newRow("other version kept") << u"https://api.example.com/v2"_qs << false
                                        << u"https://api.example.com/v2/"_qs;
    QTest::newRow("only slashes") << u"https://api.example.com///"_qs << false << u"https://api.example.com/v1/"_qs;

    QTest::newRow("space inside") << u"https://api.exa mple.com/v1"_qs << false << kRefused;
    QTest::newRow("user") << u"https://me@api.example.com/v1"_qs << false << kRefused;
    QTest::newRow("user and password") << u"https://me:secret@api.example.com/v1"_qs << false << kRefused;
    QTest::newRow("empty user part") << u"https://@api.example.com/v1"_qs << false << kRefused;
    QTest::newRow("query") << u"https://api.example.com/v1?x=1"_qs << false << kRefused;
    QTest::newRow("empty query") << u"https://api.example.com/v1?"_qs << false << kRefused;
    QTest::newRow("fragment") << u"https://api.example.com/v1#top"_qs << false << kRefused;
    QTest::newRow("empty fragment") << u"https://api.example.com/v1#"_qs << false << kRefused;
    QTest::newRow("no scheme") << u"api.example.com/v1"_qs << false << kRefused;
    QTest::newRow("authority without scheme") << u"//api.example.com/v1"_qs << false << kRefused;
    QTest::newRow("other scheme") << u"ftp://api.example.com/v1"_qs << false << kRefused;
    QTest::newRow("scheme case counts") << u"HTTPS://api.example.com/v1"_qs << false << kRefused;
    QTest::newRow("no host") << u"https:///v1"_qs << false << kRefused;
    QTest::newRow("empty") << QString() << false << kRefused;
    QTest::newRow("port not a number") << u"https://api.example.com:port/v1"_qs << false << kRefused;
    QTest::newRow("stray percent") << u"https://api.example.com/v%1"_qs << false << kRefused;

    QTest::newRow("http refused by default") << u"http://localhost:8080/v1"_qs << false << kRefused;
    QTest::newRow("http localhost") << u"http://localhost:8080/v1"_qs << true << u"http://localhost:8080/v1/"_qs;
    QTest::newRow("http 127.0.0.1") << u"http://127.0.0.1"_qs << true << u"http://127.0.0.1/v1/"_qs;
    QTest::newRow("http [::1]") << u"http://[::1]:9000/api/v1/"_qs << true << u"http://[::1]:9000/api/v1/"_qs;
    QTest::newRow("http private address") << u"http://192.168.1.20/v1"_qs << true << kRefused;
    QTest::newRow("http look-alike host") << u"http://localhost.example.com/v1"_qs << true << kRefused;
    QTest::newRow("http upper-case loopback name") << u"http://LOCALHOST/v1"_qs << true << kRefused;

    QTest::newRow("malformed IPv6 literal") << u"https://[1::2::3]/v1"_qs << false << kInvalid;
}

void TestServerAddress::parse()
{
    QFETCH(QString, text);
    QFETCH(bool, allowLocalHTTP);
    QFETCH(QString, expected);
    try {
        const ServerAddress address = ServerAddress::parse(text, allowLocalHTTP);
        QCOMPARE(address.text(), expected);
    } catch (const ValidationError &error) {
        QCOMPARE(error.message(), expected);
    }
}

void TestServerAddress::equalForms()
{
    const QStringList forms{u"https://api.example.com"_qs, u"https://api.example.com/"_qs,
                            u"https://api.example.com/v1"_qs, u"https://api.example.com//v1//"_qs};
    const ServerAddress first = ServerAddress::parse(forms.first(), false);
    for (const QString &form : forms)
        QCOMPARE(ServerAddress::parse(form, false), first);
    QVERIFY(!(ServerAddress::parse(u"https://api.example.com/v2"_qs, false) == first));
}

OSTRANE_TEST_MAIN(TestServerAddress)
#include "tst_ServerAddress.moc"
