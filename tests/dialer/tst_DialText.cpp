/*
 * Checks the text functions between the dial field and the call. Typed text is split into number
 * and extension, the number is formatted as it grows, letters become keypad digits, and stored
 * names and numbers become labels. The functions are tested apart, but extensionTail() also runs
 * splitting and formatting together, because the field shows the output of one and reads it back
 * through the other. Each _data function fills the table for the test of the same name, which Qt
 * Test then calls once per row.
 */
#include "calling/model/CallParty.h"
#include "dialer/entries/CallerNames.h"
#include "dialer/text/DialText.h"
#include "dialer/text/TypedNumbers.h"
#include "foundation/phone/NumberPatterns.h"
#include "support/TestRegistry.h"

#include <QTest>

using namespace ostrane;

/// The rules that turn typed, pasted and picked text into something to dial and to show.
class TestDialText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void splitExtension_data();
    void splitExtension();
    void extensionTail_data();
    void extensionTail();
    void dialString_data();
    void dialString();
    void northAmericanE164_data();
    void northAmericanE164();
    void keypadAndLetters_data();
    void keypadAndLetters();
    void counting();
    void patterns_data();
    void patterns();
    void formatTyped_data();
    void formatTyped();
    void displayNumber_data();
    void displayNumber();
    void dialableText_data();
    void dialableText();
    void placeholderNames_data();
    void placeholderNames();
    void callerLabel_data();
    void callerLabel();
    void initials_data();
    void initials();
    void partyForNumber_data();
    void partyForNumber();
};

void TestDialText::splitExtension_data()
{
    // The number is what remains for dialing, the extension is absent unless a marker and its
    // digits were found, and cut tells that digits were lost to the length limit.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("number");
    QTest::addColumn<std::optional<QString>>("extension");
    QTest::addColumn<bool>("cut");
    const std::optional<QString> none;
    QTest::newRow("ext.") << u"(480) 555-0123 ext. 45"_qs << u"4805550123"_qs << std::optional(u"45"_qs) << false;
    QTest::newRow("commas and x") << u"480.555.0123,,x 7"_qs << u"4805550123"_qs << std::optional(u"7"_qs) << false;
    QTest::newRow("EXTENSION, trailing blanks")
        << u"4805550123 EXTENSION 204  "_qs << u"4805550123"_qs << std::optional(u"204"_qs) << false;
    // Seven digits are too few for a suffix to count as an extension. The x then stays in the
    // number as a letter, because the whole text has just nine digits.
    QTest::newRow("too few digits before the suffix") << u"555-0123 x12"_qs << u"5550123x12"_qs << none << false;
    // A seven-digit suffix is too long for an extension, so its digits join the number. The total
    // of 17 digits is also why the x is dropped here and kept in the row above.
    QTest::newRow("seven-digit suffix is no extension")
        << u"4805550123 x1234567"_qs << u"48055501231234567"_qs << none << false;
    QTest::newRow("plus and country") << u"+1 (480) 555-0123"_qs << u"+14805550123"_qs << none << false;
    // A plus means something only at the front. Later ones are removed, and of two leading ones a
    // single one stays.
    QTest::newRow("inner plus dropped") << u"1+480+555"_qs << u"1480555"_qs << none << false;
    QTest::newRow("one leading plus") << u"++44 20"_qs << u"+4420"_qs << none << false;
    // There are four digits here, so the letters stay for a later keypad conversion. The next row
    // has eleven and loses CALL.
    QTest::newRow("letters kept up to 9 digits") << u"1-800-FLOWERS"_qs << u"1800FLOWERS"_qs << none << false;
    QTest::newRow("letters dropped from 10 digits") << u"1-800-555-0199-CALL"_qs << u"18005550199"_qs << none << false;
    // The first three characters are 480 in Arabic-Indic digits. The é goes although eight digits
    // would let an ASCII letter stay; star and hash are kept.
    QTest::newRow("other scripts' digits read as ASCII, other characters dropped")
        << u"٤٨٠ 555 é *72#"_qs << u"480555*72#"_qs << none << false;
    QTest::newRow("full-width digits") << u"+1-480-５５５-0123"_qs << u"+14805550123"_qs << none << false;
    // Both the ten-digit count and the extension accept digits of other scripts, and the results
    // come out in ASCII.
    QTest::newRow("Arabic-Indic number and extension")
        << u"(480) ٥٥٥-0123 ext ٤٥"_qs << u"4805550123"_qs << std::optional(u"45"_qs) << false;
    QTest::newRow("extension in another script's digits")
        << u"(480) 555-0123 x ٤٥"_qs << u"4805550123"_qs << std::optional(u"45"_qs) << false;
    // The limit is inclusive: 32 digits pass untouched and unmarked, and 40 lose eight.
    QTest::newRow("32 digits whole") << QString(32, u'5') << QString(32, u'5') << none << false;
    QTest::newRow("40 digits cut to 32") << QString(40, u'5') << QString(32, u'5') << none << true;
    // The plus does not count towards the 32, so the result is 33 characters long.
    QTest::newRow("leading plus beyond 32") << u'+' + QString(40, u'5') << u'+' + QString(32, u'5') << none << true;
    QTest::newRow("empty") << QString() << QString() << none << false;
}

void TestDialText::splitExtension()
{
    QFETCH(QString, text);
    QFETCH(QString, number);
    QFETCH(std::optional<QString>, extension);
    QFETCH(bool, cut);
    // The outer parentheses are needed because the preprocessor would otherwise split the braced
    // list at its commas into extra macro arguments.
    QCOMPARE(Dialer::splitExtension(text), (Dialer::SplitNumber{number, extension, cut}));
}

void TestDialText::extensionTail_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tail");
    // The tail starts at the separator, not at the marker, so the blank before x45 belongs to it.
    // Appending it to a formatted number gives back what was typed.
    QTest::newRow("whole extension") << u"(480) 555-0123 x45"_qs << u" x45"_qs;
    QTest::newRow("marker before its digits") << u"(480) 555-0123 x"_qs << u" x"_qs;
    QTest::newRow("ext. and a blank") << u"4805550123 Ext. "_qs << u" Ext. "_qs;
    // Any beginning of a marker word counts, so the tail does not vanish and reappear while
    // "extension" is being typed.
    QTest::newRow("extension half typed") << u"4805550123 exten"_qs << u" exten"_qs;
    // A trailing comma or blank may still be followed by a marker, so it is kept as a tail. In the
    // 4805550123,4 row a digit has followed, which settles it as part of the number.
    QTest::newRow("a comma to come before the marker") << u"480.555.0123,"_qs << u","_qs;
    QTest::newRow("commas, semicolon and x") << u"480.555.0123,;x 7"_qs << u",;x 7"_qs;
    QTest::newRow("a blank to come before the marker") << u"4805550123 "_qs << u" "_qs;
    QTest::newRow("digits after a comma join the number") << u"4805550123,4"_qs << QString();
    // The limits are those of splitExtension: enough digits in front and fewer than seven behind.
    // If the two functions disagreed, the field would show a tail that is not split off.
    QTest::newRow("too few digits before it") << u"555-0123 x"_qs << QString();
    QTest::newRow("seven digits are no extension") << u"4805550123 x1234567"_qs << QString();
    QTest::newRow("a letter that starts no marker") << u"4805550123 y"_qs << QString();
    // The ½ is numeric in Unicode but is not a decimal digit. That leaves nine digits in front of
    // the marker, one too few for an extension.
    QTest::newRow("a numeral that is no digit is not dialled") << u"480555012½ x4"_qs << QString();
    QTest::newRow("nothing") << QString() << QString();
}

void TestDialText::extensionTail()
{
    QFETCH(QString, text);
    QFETCH(QString, tail);
    QCOMPARE(Dialer::extensionTail(text), tail);
    // The field shows the formatted number and the tail: that text splits as the typed one.
    if (tail.isEmpty())
        return;
    // Traced for "(480) 555-0123 x45": the split gives 4805550123 and 45, formatting gives "(480)
    // 555-0123", and with " x45" added the second split must give the same pair. For a half-typed
    // marker both splits must agree in the same way.
    const Dialer::SplitNumber split = Dialer::splitExtension(text);
    const Dialer::SplitNumber shown = Dialer::splitExtension(Dialer::formatTyped(split.number) + tail);
    QCOMPARE(shown.number, split.number);
    QCOMPARE(shown.extension, split.extension);
}

void TestDialText::dialString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("dialed");
    QTest::newRow("star code and digits") << u"*72 480"_qs << u"*72480"_qs;
    // The plus still counts as leading after a blank.
    QTest::newRow("leading blank before plus") << u" +1 (480)"_qs << u"+1480"_qs;
    QTest::newRow("hash kept") << u"1#2"_qs << u"1#2"_qs;
    // Letters are dropped here, not converted, and splitExtension keeps them for this same text. A
    // vanity number has to go through keypadDigits first, or just 1800 is dialed.
    QTest::newRow("letters dropped") << u"1-800-FLOWERS"_qs << u"1800"_qs;
}

void TestDialText::dialString()
{
    QFETCH(QString, text);
    QFETCH(QString, dialed);
    QCOMPARE(Dialer::dialString(text), dialed);
}

void TestDialText::northAmericanE164_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<QString>>("e164");
    QTest::newRow("ten digits") << u"(480) 555-0123"_qs << std::optional(u"+14805550123"_qs);
    QTest::newRow("eleven with 1") << u"1 480 555 0123"_qs << std::optional(u"+14805550123"_qs);
    // Ten digits are not enough: a national number starting with 0 is refused and not given a +1.
    QTest::newRow("national part starts with 0") << u"048 055 5012"_qs << std::optional<QString>();
    // An absent result means that the text is not a North American number. This one has twelve
    // digits under another country code.
    QTest::newRow("another country") << u"+44 20 7946 0958"_qs << std::optional<QString>();
    QTest::newRow("nine digits") << u"480555012"_qs << std::optional<QString>();
    QTest::newRow("another script's digits") << u"٤٨٠ ٥٥٥ ٠١٢٣"_qs << std::optional(u"+14805550123"_qs);
    // Only nine real digits remain, so the text is refused just as the plain nine-digit row is.
    QTest::newRow("a fraction is no digit") << u"480 555 012½"_qs << std::optional<QString>();
}

void TestDialText::northAmericanE164()
{
    QFETCH(QString, text);
    QFETCH(std::optional<QString>, e164);
    QCOMPARE(Dialer::northAmericanE164(text), e164);
}

void TestDialText::keypadAndLetters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("keypad");
    QTest::addColumn<bool>("allLetters");
    QTest::newRow("name") << u"Bob"_qs << u"262"_qs << true;
    QTest::newRow("vanity number") << u"1-800-FLOWERS"_qs << u"1-800-3569377"_qs << false;
    // The first eight letters open the keys 2 to 9. S and Z then check the fourth letter on keys 7
    // and 9, in upper case.
    QTest::newRow("every group") << u"adgjmptwSZ"_qs << u"2345678979"_qs << true;
    // Only the letters printed on a keypad are converted. The ë passes through unchanged and also
    // keeps the text from counting as all letters.
    QTest::newRow("accented letter stays") << u"Zoë"_qs << u"96ë"_qs << false;
    QTest::newRow("space") << u"Ann Lee"_qs << u"266 533"_qs << false;
    QTest::newRow("digit among letters") << u"Ann2"_qs << u"2662"_qs << false;
    // Empty text is not all letters, so an empty field is not mistaken for a name.
    QTest::newRow("empty") << QString() << QString() << false;
}

void TestDialText::keypadAndLetters()
{
    QFETCH(QString, text);
    QFETCH(QString, keypad);
    QFETCH(bool, allLetters);
    QCOMPARE(Dialer::keypadDigits(text), keypad);
    QCOMPARE(Dialer::isAllLetters(text), allLetters);
}

void TestDialText::counting()
{
    // 1 + 3 + 3 + 4 digits: the Arabic-Indic group counts, the plus, brackets, blanks and dash do
    // not.
    QCOMPARE(Dialer::digitCount(u"+1 (480) ٤٨٠-0123"), 11);
    QCOMPARE(Dialer::digitCount(u""), 0);
    QCOMPARE(Dialer::lastCharacters(4, u"4805550123"), u"0123"_qs);
    // Asking for more than there is returns the whole text.
    QCOMPARE(Dialer::lastCharacters(4, u"12"), u"12"_qs);
    // The thumb with its skin tone is two code points and four UTF-16 units, yet counts as one
    // character. Cutting by units would split it.
    QCOMPARE(Dialer::lastCharacters(2, u"a👍🏽é"), u"👍🏽é"_qs); // characters, not code units
    QCOMPARE(Dialer::lastCharacters(0, u"12"), QString());
}

void TestDialText::patterns_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("special");
    QTest::addColumn<bool>("extension");
    // The two patterns overlap: a special number also fits the extension pattern, so code that
    // tests both has to try the special one first if the difference matters.
    QTest::newRow("911") << u"911"_qs << true << true;
    QTest::newRow("211") << u"211"_qs << true << true;
    // Three equal digits alone do not make a special number; 111 is only a possible extension.
    QTest::newRow("111") << u"111"_qs << false << true;
    QTest::newRow("933") << u"933"_qs << true << true;
    QTest::newRow("988") << u"988"_qs << true << true;
    // The pattern has to cover the whole text, so 911 with a further digit is not special.
    QTest::newRow("9111") << u"9111"_qs << false << true;
    // Extensions run from two to five digits; one digit and six digits fall outside.
    QTest::newRow("two digits") << u"20"_qs << false << true;
    QTest::newRow("five digits") << u"20456"_qs << false << true;
    QTest::newRow("six digits") << u"204567"_qs << false << false;
    QTest::newRow("one digit") << u"2"_qs << false << false;
    QTest::newRow("digits of another script") << u"٢٠٤"_qs << false << true;
    QTest::newRow("star") << u"*72"_qs << false << false;
}

void TestDialText::patterns()
{
    QFETCH(QString, text);
    QFETCH(bool, special);
    QFETCH(bool, extension);
    QCOMPARE(specialNumberPattern().match(text).hasMatch(), special);
    QCOMPARE(extensionNumberPattern().match(text).hasMatch(), extension);
}

void TestDialText::formatTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    // Formatting starts at six digits. Shorter text could still be an extension or a service code
    // and stays as typed.
    QTest::newRow("under six stays") << u"48055"_qs << u"48055"_qs;
    QTest::newRow("six") << u"480555"_qs << u"(480) 555"_qs;
    // The dash appears with the seventh digit, so no text ends in a bare dash.
    QTest::newRow("seven") << u"4805550"_qs << u"(480) 555-0"_qs;
    QTest::newRow("ten") << u"4805550123"_qs << u"(480) 555-0123"_qs;
    // Past ten digits the pattern no longer fits, and the whole text goes back to plain digits,
    // not to a partly formatted number.
    QTest::newRow("eleven not starting with 1") << u"48055501234"_qs << u"48055501234"_qs;
    QTest::newRow("+1 and ten") << u"+14805550123"_qs << u"+1 (480) 555-0123"_qs;
    // After +1 a blank sets the rest apart at once, even though a single digit is too short for
    // brackets. With +1 alone there is nothing to set apart.
    QTest::newRow("+1 and one") << u"+12"_qs << u"+1 2"_qs;
    QTest::newRow("+1 alone") << u"+1"_qs << u"+1"_qs;
    QTest::newRow("+1 and eleven") << u"+148055501234"_qs << u"+148055501234"_qs;
    QTest::newRow("another country") << u"+442079460958"_qs << u"+442079460958"_qs;
    QTest::newRow("1 and ten") << u"14805550123"_qs << u"1 (480) 555-0123"_qs;
    // The leading 1 is allowed in addition to ten digits. One more digit and the formatting is
    // dropped, as it is after +1.
    QTest::newRow("1 and eleven") << u"148055501234"_qs << u"148055501234"_qs;
    QTest::newRow("star code") << u"*72"_qs << u"*72"_qs;
    // Letters, star codes and a lone plus pass through unchanged, so the result can replace the
    // field's text at any moment while typing.
    QTest::newRow("letters") << u"1800FLOWERS"_qs << u"1800FLOWERS"_qs;
    QTest::newRow("plus alone") << u"+"_qs << u"+"_qs;
}

void TestDialText::formatTyped()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QCOMPARE(Dialer::formatTyped(typed), shown);
}

void TestDialText::displayNumber_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("already formatted") << u"(480) 555-0123"_qs << u"(480) 555-0123"_qs;
    // The stored punctuation is removed before formatting, so dots and brackets lead to the same
    // display.
    QTest::newRow("dots") << u"480.555.0123"_qs << u"(480) 555-0123"_qs;
    QTest::newRow("+1") << u"+1 480 555 0123"_qs << u"+1 (480) 555-0123"_qs;
    // When no North American format fits, the stored text comes back as it was, spacing included,
    // not as bare digits.
    QTest::newRow("another country") << u"+44 20 7946 0958"_qs << u"+44 20 7946 0958"_qs;
    // An extension makes the text more than a number, so it is left whole, dashes and all.
    QTest::newRow("extension words") << u"480-555-0123 ext 4"_qs << u"480-555-0123 ext 4"_qs;
    QTest::newRow("short") << u"204"_qs << u"204"_qs;
}

void TestDialText::displayNumber()
{
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QCOMPARE(Dialer::displayNumber(stored), shown);
}

void TestDialText::dialableText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<QString>>("dialable");
    const std::optional<QString> none;
    // Blanks and the line break at the ends go, but the inside is returned as written: this
    // function decides whether text can be dialed and does not clean it up.
    QTest::newRow("trimmed, extension kept")
        << u"  (480) 555-0123 x 12\n"_qs << std::optional(u"(480) 555-0123 x 12"_qs);
    QTest::newRow("plus and EXT.") << u"+1 480.555.0123 EXT. 4"_qs << std::optional(u"+1 480.555.0123 EXT. 4"_qs);
    QTest::newRow("three digits") << u"911"_qs << std::optional(u"911"_qs);
    // At least three digits are needed here, although the extension pattern above accepts two.
    QTest::newRow("two digits") << u"12"_qs << none;
    QTest::newRow("words around") << u"Call me at 480 555 0123"_qs << none;
    // The limit applies to characters, not digits: 14 for the number, 5 for " ext " and 14 more
    // make 33. The next row has one digit less and passes at exactly 32.
    QTest::newRow("33 characters") << u"(480) 555-0123 ext 12345678901234"_qs << none;
    QTest::newRow("32 characters") << u"(480) 555-0123 ext 1234567890123"_qs
                                   << std::optional(u"(480) 555-0123 ext 1234567890123"_qs);
    QTest::newRow("star code") << u"*72"_qs << none;
    // At 25 characters this is within the limit, so it is refused for holding two numbers and not
    // for its length.
    QTest::newRow("two numbers") << u"480 555 0123\n602 555 0100"_qs << none;
}

void TestDialText::dialableText()
{
    QFETCH(QString, text);
    QFETCH(std::optional<QString>, dialable);
    QCOMPARE(Dialer::dialableText(text), dialable);
}

void TestDialText::placeholderNames_data()
{
    QTest::addColumn<std::optional<QString>>("name");
    QTest::addColumn<std::optional<QString>>("number");
    QTest::addColumn<bool>("placeholder");
    // Wraps a literal as a present optional, so the rows can tell a blank value from an absent
    // one.
    const auto text = [](const char16_t *s) { return std::optional(QString::fromUtf16(s)); };
    const std::optional<QString> none;
    // A placeholder is a name that tells no more than the number does. A blank or missing name is
    // one even with no number to compare.
    QTest::newRow("blank name") << text(u"  ") << text(u"204") << true;
    QTest::newRow("no name") << none << none << true;
    QTest::newRow("real name without number") << text(u"Front desk") << none << false;
    // A blank number is treated as missing. Otherwise there would be a comparison against empty
    // text.
    QTest::newRow("real name, blank number") << text(u"Front desk") << text(u"  ") << false;
    // Both sides are trimmed before they are compared.
    QTest::newRow("the number itself") << text(u" 204 ") << text(u"204") << true;
    QTest::newRow("Extension 204") << text(u"Extension 204") << text(u"204") << true;
    QTest::newRow("ext. 204") << text(u"ext. 204") << text(u"204") << true;
    // The blank between the word and the number is optional, and letter case does not count.
    QTest::newRow("EXT204") << text(u"EXT204") << text(u"204") << true;
    QTest::newRow("Mailbox204") << text(u"Mailbox204") << text(u"204") << true;
    // The number must end the name: 2045 begins with 204 but belongs to someone else, so this name
    // is kept.
    QTest::newRow("another extension") << text(u"Ext 2045") << text(u"204") << false;
    // The number is matched literally. Put into a pattern unescaped, its plus and dot would act as
    // operators, and in the next row the dot of 1.5 would match the x.
    QTest::newRow("number with pattern characters") << text(u"Ext +1.5") << text(u"+1.5") << true;
    QTest::newRow("pattern characters do not match others") << text(u"Ext 1x5") << text(u"1.5") << false;
}

void TestDialText::placeholderNames()
{
    QFETCH(std::optional<QString>, name);
    QFETCH(std::optional<QString>, number);
    QFETCH(bool, placeholder);
    QCOMPARE(Dialer::isPlaceholderName(name, number), placeholder);
}

void TestDialText::callerLabel_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("label");
    QTest::newRow("name trimmed") << u" Ann Lee "_qs << u"4805550123"_qs << u"Ann Lee"_qs;
    // Letters of any script make a real name; a test for a to z alone would replace this name with
    // the number.
    QTest::newRow("name in another script") << u"李雷"_qs << u"4805550123"_qs << u"李雷"_qs;
    // The name only repeats the number, so the label is built from the trimmed number in the short
    // form.
    QTest::newRow("placeholder name: extension") << u"Extension 204"_qs << u" 204 "_qs << u"Ext 204"_qs;
    // A name without letters gives way to the number. The label drops the +1, whereas
    // displayNumber keeps it.
    QTest::newRow("no letters: formatted") << u"4805550123"_qs << u"+14805550123"_qs << u"(480) 555-0123"_qs;
    QTest::newRow("empty name, other number") << QString() << u"+44 20 7946 0958"_qs << u"+44 20 7946 0958"_qs;
}

void TestDialText::callerLabel()
{
    QFETCH(QString, name);
    QFETCH(QString, number);
    QFETCH(QString, label);
    RecentCall call;
    // Only the name and the number are set, so the label must not depend on other fields of the
    // call.
    call.name = name;
    call.number = number;
    QCOMPARE(Dialer::callerLabel(call), label);
}

void TestDialText::initials_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("initials");
    // Only the first and the last word count, so ann is skipped. A single word gives one letter,
    // not the same one twice.
    QTest::newRow("three words") << u"mary ann lee"_qs << u"ML"_qs;
    QTest::newRow("one word, blanks") << u"  cher "_qs << u"C"_qs;
    QTest::newRow("empty") << QString() << QString();
    // Upper case has to work beyond ASCII: é becomes É and å becomes Å.
    QTest::newRow("accented") << u"élodie åström"_qs << u"ÉÅ"_qs;
}

void TestDialText::initials()
{
    QFETCH(QString, name);
    QFETCH(QString, initials);
    QCOMPARE(Dialer::initials(name), initials);
}

void TestDialText::partyForNumber_data()
{
    QTest::addColumn<std::optional<QString>>("number");
    QTest::addColumn<std::optional<QString>>("name");
    QTest::addColumn<CallParty>("party");
    const std::optional<QString> number(u"4805550123"_qs);
    const QString formatted = u"(480) 555-0123"_qs;
    // A name that equals the number, raw or formatted, adds nothing. The formatted number becomes
    // the title and the detail stays absent, so it is not shown twice.
    QTest::newRow("name is the number") << number << number << CallParty{formatted, {}, {}};
    QTest::newRow("name is the display form") << number << std::optional(formatted) << CallParty{formatted, {}, {}};
    QTest::newRow("a name") << number << std::optional(u"Ann"_qs) << CallParty{u"Ann"_qs, formatted, {}};
    // The blanks around the name are kept here, in contrast to callerLabel, which trims them.
    QTest::newRow("name not trimmed") << number << std::optional(u" Ann "_qs) << CallParty{u" Ann "_qs, formatted, {}};
    QTest::newRow("no name") << number << std::optional<QString>() << CallParty{formatted, {}, {}};
    QTest::newRow("empty name") << number << std::optional(QString()) << CallParty{formatted, {}, {}};
    // The expected detail is an empty string that is present, unlike the absent one written as {}
    // in other rows. The two do not compare equal.
    QTest::newRow("name without number") << std::optional<QString>() << std::optional(u"Ann"_qs)
                                         << CallParty{u"Ann"_qs, QString(), {}};
    // With neither value the result equals a default CallParty, not a "No caller ID" party as for
    // parked calls.
    QTest::newRow("nothing") << std::optional<QString>() << std::optional<QString>() << CallParty{};
}

void TestDialText::partyForNumber()
{
    QFETCH(std::optional<QString>, number);
    QFETCH(std::optional<QString>, name);
    QFETCH(CallParty, party);
    QCOMPARE(CallParty::forNumber(number, name), party);
}

OSTRANE_TEST_MAIN(TestDialText)
#include "tst_DialText.moc"
