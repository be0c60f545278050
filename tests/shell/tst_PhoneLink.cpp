/*
 * Drives PhoneLink::target() with a table: each row pairs a link with the one text that outcome()
 * must make of it. A parsed target, no target and a thrown ValidationError all become such a text,
 * so a single comparison covers the three ways the call can end. Rows that expect a refusal
 * therefore also pin its exact message.
 */
#include "foundation/core/Errors.h"
#include "shell/links/PhoneLink.h"
#include "support/TestRegistry.h"

#include <QTest>

using namespace ostrane;

/// What a phone link handed to the application from outside dials: exactly its number and
/// extension, or nothing with the reason.
class TestPhoneLink : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void target_data();
    void target();
};

namespace {

// Compared whole with the message of the thrown error, so a change of wording there needs the same
// change here.
const QString kNoNumber = QStringLiteral("This phone link does not name a number this app can dial.");
const QString kBadExtension = QStringLiteral("The extension in this phone link is not 1 to 6 digits.");
const QString kLocal =
    QStringLiteral("This phone link names a number local to another network. Dial it with its full number instead.");

/// "number" or "number x extension", "-" for a link of another scheme, or the refusal.
QString outcome(const QString &link)
{
    try {
        const std::optional<PhoneLink::Target> target = PhoneLink::target(link);
        if (!target)
            return QStringLiteral("-");
        // With an extension the two parts are joined by " x", as in "5550123 x45"; without one the
        // number stands alone.
        return target->extension ? target->number + u" x"_qs + *target->extension : target->number;
    } catch (const ValidationError &refusal) {
        // Any other exception type passes through uncaught, so an unexpected error cannot be
        // mistaken for a refusal.
        return refusal.message();
    }
}

} // namespace

void TestPhoneLink::target_data()
{
    // QFETCH in target() looks the columns up by these names and this type, so both places must
    // change together.
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("outcome");

    QTest::newRow("global number") << u"tel:+1-480-555-0123"_qs << u"+14805550123"_qs;
    QTest::newRow("scheme in capitals") << u"TEL:4805550123"_qs << u"4805550123"_qs;
    QTest::newRow("callto with slashes") << u"callto://4805550123"_qs << u"4805550123"_qs;
    // Needs both steps: %20 is decoded to a blank, then blank, brackets and dot are dropped,
    // leaving 4805550123.
    QTest::newRow("escaped blanks, brackets and dots") << u"tel:(480)%20555.0123"_qs << u"4805550123"_qs;
    QTest::newRow("short number keeps its extension") << u"tel:555-0123;ext=45"_qs << u"5550123 x45"_qs;
    QTest::newRow("extension name in capitals") << u"tel:+14805550123;EXT=204"_qs << u"+14805550123 x204"_qs;
    QTest::newRow("subaddress and unknown parameters are no digits")
        << u"tel:+1-480-555-0123;isub=1411;foo=77;ext=9"_qs << u"+14805550123 x9"_qs;
    QTest::newRow("full-width digits") << u"tel:+1-480-５５５-0123"_qs << u"+14805550123"_qs;
    // Each %D9%A5 is the UTF-8 form of one Arabic-Indic five, so the escapes must be decoded
    // before digits are recognised and turned into ASCII.
    QTest::newRow("escaped Arabic-Indic digits")
        << u"tel:480-%D9%A5%D9%A5%D9%A5-0123;ext=%D9%A4%D9%A5"_qs << u"4805550123 x45"_qs;
    QTest::newRow("star code") << u"tel:*72"_qs << u"*72"_qs;
    QTest::newRow("local context refused") << u"tel:863-1234;phone-context=+1-914-555"_qs << kLocal;
    QTest::newRow("domain context refused") << u"tel:7042;phone-context=example.com"_qs << kLocal;
    QTest::newRow("letters refused") << u"tel:1-800-FLOWERS"_qs << kNoNumber;
    QTest::newRow("markup refused") << u"tel:<b>4805550123</b>"_qs << kNoNumber;
    QTest::newRow("inner plus refused") << u"tel:1+480"_qs << kNoNumber;
    QTest::newRow("a fraction is no digit") << u"tel:480555012½"_qs << kNoNumber;
    QTest::newRow("malformed escape refused") << u"tel:480%2G555"_qs << kNoNumber;
    QTest::newRow("nothing after the colon") << u"tel:"_qs << kNoNumber;
    QTest::newRow("only separators") << u"tel:()-"_qs << kNoNumber;
    // Built by repetition so that the length is plain; a parser that shortened the number would
    // return digits here instead of the refusal.
    QTest::newRow("33 digits refused, not cut") << u"tel:"_qs + QString(33, u'9') << kNoNumber;
    QTest::newRow("seven-digit extension") << u"tel:4805550123;ext=1234567"_qs << kBadExtension;
    QTest::newRow("empty extension") << u"tel:4805550123;ext="_qs << kBadExtension;
    QTest::newRow("extension with a star") << u"tel:4805550123;ext=1*2"_qs << kBadExtension;
    QTest::newRow("two extensions") << u"tel:4805550123;ext=1;ext=2"_qs << kBadExtension;
    QTest::newRow("mail") << u"mailto:ann@example.com"_qs << u"-"_qs;
    // The scheme is what precedes the first colon, so a later "tel:" in the path must not count.
    QTest::newRow("web") << u"https://example.com/tel:123"_qs << u"-"_qs;
    QTest::newRow("scheme-like prefix") << u"xtel:123"_qs << u"-"_qs;
    QTest::newRow("no scheme") << u"4805550123"_qs << u"-"_qs;
    QTest::newRow("colon first") << u":tel:123"_qs << u"-"_qs;
    QTest::newRow("empty") << QString() << u"-"_qs;
}

void TestPhoneLink::target()
{
    QFETCH(QString, link);
    QFETCH(QString, outcome);
    // The leading :: is needed because the fetched local variable hides the function of the same
    // name.
    QCOMPARE(::outcome(link), outcome);
}

OSTRANE_TEST_MAIN(TestPhoneLink)
#include "tst_PhoneLink.moc"
