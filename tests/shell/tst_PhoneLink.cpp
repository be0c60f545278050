#include "shell/links/PhoneLink.h"
#include "support/TestRegistry.h"

#include <QTest>

using namespace ostrane;

/// The dial text the application takes from a phone link handed to it from outside.
class TestPhoneLink : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dialText_data();
    void dialText();
};

void TestPhoneLink::dialText_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<std::optional<QString>>("text");

    const auto some = [](const char *text) { return std::optional(QString::fromUtf8(text)); };
    QTest::newRow("tel") << QStringLiteral("tel:+14805550123") << some("+14805550123");
    QTest::newRow("scheme in capitals") << QStringLiteral("TEL:4805550123") << some("4805550123");
    QTest::newRow("callto with slashes") << QStringLiteral("callto://4805550123") << some("4805550123");
    QTest::newRow("mixed-case callto") << QStringLiteral("CallTo:+1 480") << some("+1 480");
    QTest::newRow("escapes and extension") << QStringLiteral("tel:480%20555%200123;ext=45") << some("480 555 0123 x45");
    QTest::newRow("escaped UTF-8") << QStringLiteral("tel:%E2%80%AA480") << some("\u202a480");
    QTest::newRow("malformed escape kept as written") << QStringLiteral("tel://480%2G555") << some("//480%2G555");
    QTest::newRow("truncated escape") << QStringLiteral("tel:480%2") << some("480%2");
    QTest::newRow("escape that is no UTF-8") << QStringLiteral("tel:480%FF") << some("480%FF");
    QTest::newRow("nothing after the colon") << QStringLiteral("tel:") << some("");
    QTest::newRow("mail") << QStringLiteral("mailto:ann@example.com") << std::optional<QString>();
    QTest::newRow("web") << QStringLiteral("https://example.com/tel:123") << std::optional<QString>();
    QTest::newRow("scheme-like prefix") << QStringLiteral("xtel:123") << std::optional<QString>();
    QTest::newRow("no scheme") << QStringLiteral("4805550123") << std::optional<QString>();
    QTest::newRow("colon first") << QStringLiteral(":tel:123") << std::optional<QString>();
    QTest::newRow("empty") << QString() << std::optional<QString>();
}

void TestPhoneLink::dialText()
{
    QFETCH(QString, link);
    QFETCH(std::optional<QString>, text);
    QCOMPARE(PhoneLink::dialText(link), text);
}

OSTRANE_TEST_MAIN(TestPhoneLink)
#include "tst_PhoneLink.moc"
