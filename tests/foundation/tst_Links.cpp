/*
 * Checks the addresses the program builds or accepts: a partner's web address, the parts of a URL,
 * the request paths for recordings and voicemail, and the audio links it will play. The tables
 * pair an input with the expected address or refusal. A theme they share is that the text as
 * written counts, since parsing into a QUrl can drop or normalize details such as capitals and
 * brackets.
 */
#include "foundation/core/Errors.h"
#include "foundation/links/MediaLink.h"
#include "foundation/links/MediaSource.h"
#include "foundation/links/QuorvelWeb.h"
#include "foundation/links/UrlParts.h"
#include "support/TestRegistry.h"

#include <QTest>

using namespace ostrane;

namespace {

// Sets just the fields the web address tests need. The host is taken as an optional so that a user
// without one can be told from a user whose host is empty.
QuorvelUser userWithHost(std::optional<QString> host)
{
    QuorvelUser user;
    user.tenant.kind = AccountKind::residential; // services play no part
    user.partner.name = u"Partner"_qs;
    user.partner.quorvel_host = std::move(host);
    return user;
}

} // namespace

class TestLinks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void webAddress_data();
    void webAddress();
    void urlPartsAsWritten();
    void mediaSourcePaths();
    void playableURL_data();
    void playableURL();
};

void TestLinks::webAddress_data()
{
    QTest::addColumn<QString>("host"); // null: no quorvel_host
    QTest::addColumn<QString>("home"); // empty: no address
    QTest::newRow("no host") << QString() << QString();
    QTest::newRow("bare host") << u"admin.example.net"_qs << u"https://admin.example.net/"_qs;
    // QUrl lowers the case of a host when it parses, so the expected address is in small letters.
    QTest::newRow("capitals are kept as written") << u"Admin.Example.net"_qs << u"https://admin.example.net/"_qs;
    QTest::newRow("IPv4") << u"192.0.2.7"_qs << u"https://192.0.2.7/"_qs;
    QTest::newRow("empty host") << u""_qs << QString();
    // The value must be a host and nothing more. Here and in the next cases a port, path, user
    // part, query or fragment means no address at all, not an address with the extra part cut off.
    QTest::newRow("port") << u"admin.example.net:8443"_qs << QString();
    QTest::newRow("path") << u"admin.example.net/portal"_qs << QString();
    QTest::newRow("user part") << u"me@admin.example.net"_qs << QString();
    QTest::newRow("query") << u"admin.example.net?x=1"_qs << QString();
    QTest::newRow("fragment") << u"admin.example.net#top"_qs << QString();
    QTest::newRow("blank") << u"admin example.net"_qs << QString();
    QTest::newRow("IPv6 literal loses its brackets") << u"[2001:db8::1]"_qs << QString();
    // %69 stands for the letter i, so the written text and the decoded host differ, and the value
    // is refused.
    QTest::newRow("percent-encoded") << u"adm%69n.example.net"_qs << QString();
}

void TestLinks::webAddress()
{
    QFETCH(QString, host);
    QFETCH(QString, home);
    // A null column value becomes an absent host; another string, even an empty one, is passed on
    // as the host.
    const std::optional<QuorvelWeb> web =
        QuorvelWeb::forUser(userWithHost(host.isNull() ? std::nullopt : std::optional(host)));
    QCOMPARE(web.has_value(), !home.isEmpty());
    if (web)
        QCOMPARE(web->home, QUrl(home));
}

void TestLinks::urlPartsAsWritten()
{
    const auto parts = UrlParts::split(u"HTTPS://u:p@Media.Example.COM:8443/a/b.mp3?x=1&filename=c.mp3#"_qs);
    QVERIFY(parts);
    // Scheme and host keep their capitals, which QUrl would lower. Checks that depend on the exact
    // spelling need the parts in this form.
    QCOMPARE(parts->scheme, u"HTTPS"_qs);
    QCOMPARE(parts->userInfo, std::optional(u"u:p"_qs));
    QCOMPARE(parts->host, u"Media.Example.COM"_qs);
    QCOMPARE(parts->port, std::optional(u"8443"_qs));
    QCOMPARE(parts->path, u"/a/b.mp3"_qs);
    QCOMPARE(parts->query, std::optional(u"x=1&filename=c.mp3"_qs));
    // The lone # at the end gives a fragment that is present and empty, unlike the URL below,
    // which has none.
    QCOMPARE(parts->fragment, std::optional(QString(u""_qs)));

    const auto plain = UrlParts::split(u"http://[::1]/x"_qs);
    QVERIFY(plain);
    // The brackets are not part of the host, and the colons between them must not be taken for the
    // start of a port.
    QCOMPARE(plain->host, u"::1"_qs);
    QVERIFY(!plain->userInfo && !plain->port && !plain->query && !plain->fragment);

    QVERIFY(!UrlParts::split(u"https://exa mple.com/"_qs));
    QVERIFY(!UrlParts::split(u"https://[::1/"_qs));
}

void TestLinks::mediaSourcePaths()
{
    QCOMPARE(MediaSource::recording(u"c1"_qs).path(), u"call-history/c1/recording-link"_qs);
    QCOMPARE(MediaSource::voicemail(u"b1"_qs, u"m1"_qs).path(), u"voicemail-boxes/b1/messages/m1/link"_qs);
    QVERIFY(MediaSource::voicemail(u"b1"_qs, u"m1"_qs).isVoicemail());
    QVERIFY(!MediaSource::recording(u"c1"_qs).isVoicemail());

    // The ids are equal on purpose: the kind of source has to take part in the comparison.
    QVERIFY(MediaSource::recording(u"b1"_qs) != MediaSource::voicemail(u"b1"_qs, u"b1"_qs));
    QVERIFY(MediaSource::voicemail(u"b1"_qs, u"m1"_qs) != MediaSource::voicemail(u"b1"_qs, u"m2"_qs));
    QCOMPARE(MediaSource::recording(u"c1"_qs), MediaSource::recording(u"c1"_qs));

    // An id is one segment: it can add no segment, query or fragment.
    QCOMPARE(MediaSource::recording(u"../me?x#y"_qs).path(), u"call-history/..%2Fme%3Fx%23y/recording-link"_qs);
    QCOMPARE(MediaSource::voicemail(u"b/1"_qs, u"m 1"_qs).path(), u"voicemail-boxes/b%2F1/messages/m%201/link"_qs);
    QVERIFY_THROWS_EXCEPTION(ValidationError, MediaSource::recording(QString()).path());
    // Encoding leaves ".." unchanged, and as a whole segment it would mean the parent path. It is
    // therefore refused, as is an empty id, which would leave a segment with nothing in it.
    QVERIFY_THROWS_EXCEPTION(ValidationError, MediaSource::voicemail(u"b1"_qs, u".."_qs).path());
}

void TestLinks::playableURL_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("allowLocalHTTP");
    QTest::addColumn<bool>("playable");
    QTest::newRow("https") << u"https://media.example.net/v/1.mp3"_qs << false << true;
    QTest::newRow("https, port and query")
        << u"https://media.example.net:8443/v/1.wav?sig=a%2Bb&filename=x.wav"_qs << false << true;
    QTest::newRow("https to localhost") << u"https://localhost/a.mp3"_qs << false << true;
    QTest::newRow("user info") << u"https://me@media.example.net/1.mp3"_qs << false << false;
    // The user info is empty here, but the @ is there, and that is enough for a refusal. The empty
    // fragment below is treated the same way.
    QTest::newRow("empty user info") << u"https://@media.example.net/1.mp3"_qs << false << false;
    QTest::newRow("password only") << u"https://:pw@media.example.net/1.mp3"_qs << false << false;
    QTest::newRow("fragment") << u"https://media.example.net/1.mp3#t=2"_qs << false << false;
    QTest::newRow("empty fragment") << u"https://media.example.net/1.mp3#"_qs << false << false;
    // The scheme is compared as written, so capitals are refused although QUrl would lower them.
    // The same goes for LOCALHOST further down.
    QTest::newRow("scheme in capitals") << u"HTTPS://media.example.net/1.mp3"_qs << false << false;
    QTest::newRow("empty") << QString() << false << false;
    QTest::newRow("no host") << u"https:///1.mp3"_qs << false << false;
    QTest::newRow("no scheme") << u"//media.example.net/1.mp3"_qs << true << false;
    QTest::newRow("relative") << u"1.mp3"_qs << true << false;
    QTest::newRow("file") << u"file:///etc/passwd"_qs << true << false;
    QTest::newRow("ftp") << u"ftp://media.example.net/1.mp3"_qs << true << false;
    QTest::newRow("not a URL") << u"https://media example.net/1.mp3"_qs << false << false;
    QTest::newRow("http to localhost, not allowed") << u"http://localhost:8080/1.mp3"_qs << false << false;
    QTest::newRow("http to localhost, allowed") << u"http://localhost:8080/1.mp3"_qs << true << true;
    QTest::newRow("http to 127.0.0.1, allowed") << u"http://127.0.0.1/1.mp3"_qs << true << true;
    QTest::newRow("http to [::1], allowed") << u"http://[::1]:9000/1.mp3"_qs << true << true;
    QTest::newRow("http to LOCALHOST") << u"http://LOCALHOST/1.mp3"_qs << true << false;
    QTest::newRow("HTTP to localhost") << u"HTTP://localhost/1.mp3"_qs << true << false;
    QTest::newRow("http to another host, allowed") << u"http://media.example.net/1.mp3"_qs << true << false;
    QTest::newRow("http to another host") << u"http://media.example.net/1.mp3"_qs << false << false;
    // The whole host has to match; one that merely begins with localhost is a different machine.
    QTest::newRow("http to localhost.example") << u"http://localhost.example.net/1.mp3"_qs << true << false;
}

void TestLinks::playableURL()
{
    QFETCH(QString, url);
    QFETCH(bool, allowLocalHTTP);
    QFETCH(bool, playable);
    // The link is decoded from JSON, as a server's answer would be, so an odd address must pass
    // decoding and be refused by playableURL.
    const MediaLink link = json::decodeBytes<MediaLink>(QJsonDocument(QJsonObject{{u"url"_qs, url}}).toJson());
    try {
        const QUrl address = link.playableURL(allowLocalHTTP);
        // Reached when the address was accepted. If the table expects a refusal, the failure shows
        // which address got through.
        QVERIFY2(playable, qPrintable(address.toString()));
        QCOMPARE(address, QUrl(url));
    } catch (const ValidationError &e) {
        QVERIFY(!playable);
        // The refused addresses share one message, whatever the reason.
        QCOMPARE(e.message(), u"The server returned an audio address this app can’t play."_qs);
    }
}

OSTRANE_TEST_MAIN(TestLinks)
#include "tst_Links.moc"
