/*
 * Checks two functions on phone numbers that differ in strictness. formatPhoneNumber prepares a
 * number for display and gives back what it does not recognize, trimmed but otherwise unchanged.
 * normalizedPhoneNumber takes typed text and either returns a plus sign and digits or throws a
 * ValidationError with one of two messages.
 */
#include "foundation/core/Errors.h"
#include "foundation/phone/PhoneNumbers.h"
#include "support/TestRegistry.h"

#include <QTest>

using namespace ostrane;

namespace {

// Expected when the text contains a character that has no place in a number, such as a letter, a
// slash or a tab between digits.
const QString kUseNumber = u"Use a phone number, including its country code."_qs;
// Expected when the characters are allowed but do not add up to a number: too few or too many
// digits, a country code of 0, or a misplaced plus.
const QString kFullNumber = u"Enter a full phone number, such as +1 480 555 0123."_qs;

} // namespace

class TestPhoneNumbers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void formats_data();
    void formats();
    void formatsAbsentAsEmpty();
    void normalizes_data();
    void normalizes();
};

void TestPhoneNumbers::formats_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("shown");
    const QString formatted = u"(480) 555-0123"_qs;
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("blanks") << u" \t\u00a0\u3000"_qs << QString();
    QTest::newRow("ten digits") << u"4805550123"_qs << formatted;
    QTest::newRow("1 and ten digits") << u"14805550123"_qs << formatted;
    QTest::newRow("+1 and ten digits") << u"+14805550123"_qs << formatted;
    QTest::newRow("blanks around") << u"  4805550123\t"_qs << formatted;
    QTest::newRow("no-break space around") << u"\u00a04805550123\u2003"_qs << formatted;
    QTest::newRow("full-width digits") << u"\uff14\uff18\uff10\uff15\uff15\uff15\uff10\uff11\uff12\uff13"_qs
                                       << u"(\uff14\uff18\uff10) \uff15\uff15\uff15-\uff10\uff11\uff12\uff13"_qs;
    QTest::newRow("arabic-indic digits after +1")
        << u"+1\u0664\u0668\u0660\u0665\u0665\u0665\u0660\u0661\u0662\u0663"_qs
        << u"(\u0664\u0668\u0660) \u0665\u0665\u0665-\u0660\u0661\u0662\u0663"_qs;
    // Ten numeric characters are grouped 3-3-4 whatever their value, so the sign for ten fills one
    // place like the others.
    QTest::newRow("numeric ideographs") << u"一二三四五六七八九十"_qs << u"(一二三) 四五六-七八九十"_qs;
    QTest::newRow("fractions are numerals") << u"½⅓¼4805550"_qs << u"(½⅓¼) 480-5550"_qs;
    // A digit and its combining mark count as one character. The text has twelve code units but
    // ten characters, and a split by code unit would cut a mark from its digit.
    QTest::newRow("digits with combining marks") << u"4\u03018\u030180555012"_qs << u"(4\u03018\u03018) 055-5012"_qs;

    QTest::newRow("+44") << u"+444805550123"_qs << u"+444805550123"_qs;
    QTest::newRow("hyphens") << u"480-555-0123"_qs << u"480-555-0123"_qs;
    QTest::newRow("seven digits") << u"5550123"_qs << u"5550123"_qs;
    QTest::newRow("eleven starting with 2") << u"24805550123"_qs << u"24805550123"_qs;
    QTest::newRow("+1 and nine digits") << u"+1480555012"_qs << u"+1480555012"_qs;
    // The plus is dropped only together with a 1 behind it, so this number stays as it is.
    QTest::newRow("+ and ten digits") << u"+4805550123"_qs << u"+4805550123"_qs;
    // The leading 1 has to be the ASCII digit, although the ten characters after it may be other
    // numerals.
    QTest::newRow("full-width 1 is not 1") << u"\uff114805550123"_qs << u"\uff114805550123"_qs;
    // A line break is not trimmed here, unlike blanks and tabs, so the text has eleven characters
    // and is left alone. When typed text is normalized, line breaks around it are removed.
    QTest::newRow("line break in front") << u"\n4805550123"_qs << u"\n4805550123"_qs;
    QTest::newRow("trimmed but kept") << u" ext. 12 "_qs << u"ext. 12"_qs;
    QTest::newRow("only a plus") << u"+"_qs << u"+"_qs;
}

void TestPhoneNumbers::formats()
{
    QFETCH(QString, number);
    QFETCH(QString, shown);
    QCOMPARE(formatPhoneNumber(number), shown);
}

void TestPhoneNumbers::formatsAbsentAsEmpty()
{
    // An absent number is shown as an empty text, so a caller can pass an optional on without
    // checking it first.
    QCOMPARE(formatPhoneNumber(std::nullopt), QString());
}

void TestPhoneNumbers::normalizes_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("number"); // empty: refused with `message`
    QTest::addColumn<QString>("message");
    const QString us = u"+14805550123"_qs;
    // Without a plus, ten digits, or a 1 and ten digits, are taken as a number under +1.
    // Parentheses, blanks, hyphens and full stops are dropped first.
    QTest::newRow("parentheses") << u"(480) 555-0123"_qs << us << QString();
    QTest::newRow("full stops") << u"480.555.0123"_qs << us << QString();
    QTest::newRow("leading 1") << u"1 480 555 0123"_qs << us << QString();
    QTest::newRow("+44 in groups") << u"+44 20 7946 0958"_qs << u"+442079460958"_qs << QString();
    QTest::newRow("line break and tab around") << u"\n\t480 555 0123\r\n"_qs << us << QString();
    // With a plus, 8 to 15 digits are accepted. These two cases sit on the limits, and the refused
    // ones with 7 and 16 digits lie just outside.
    QTest::newRow("8 digits after +") << u"+12345678"_qs << u"+12345678"_qs << QString();
    QTest::newRow("15 digits after +") << u"+123456789012345"_qs << u"+123456789012345"_qs << QString();

    QTest::newRow("seven digits") << u"555-0123"_qs << QString() << kFullNumber;
    QTest::newRow("extension in letters") << u"480-555-0123 ext 4"_qs << QString() << kUseNumber;
    // There are ten digits after the plus, which is within the limits, so it is the leading 0 that
    // causes the refusal.
    QTest::newRow("country code 0") << u"+0 123 456 789"_qs << QString() << kFullNumber;
    QTest::newRow("7 digits after +") << u"+1234567"_qs << QString() << kFullNumber;
    QTest::newRow("16 digits after +") << u"+1234567890123456"_qs << QString() << kFullNumber;
    QTest::newRow("tab inside") << u"480\t555 0123"_qs << QString() << kUseNumber;
    QTest::newRow("line break inside") << u"480\n5550123"_qs << QString() << kUseNumber;
    QTest::newRow("plus inside") << u"480+5550123"_qs << QString() << kFullNumber;
    QTest::newRow("two pluses") << u"++14805550123"_qs << QString() << kFullNumber;
    QTest::newRow("empty") << QString() << QString() << kFullNumber;
    QTest::newRow("blanks") << u"   "_qs << QString() << kFullNumber;
    // These digits can be formatted for display, but typed input must use ASCII digits.
    QTest::newRow("full-width digits") << u"\uff14\uff18\uff10\uff15\uff15\uff15\uff10\uff11\uff12\uff13"_qs
                                       << QString() << kUseNumber;
    QTest::newRow("digit with combining mark") << u"4\u0301805550123"_qs << QString() << kUseNumber;
    QTest::newRow("slash") << u"480/555/0123"_qs << QString() << kUseNumber;
}

void TestPhoneNumbers::normalizes()
{
    QFETCH(QString, typed);
    QFETCH(QString, number);
    QFETCH(QString, message);
    try {
        const QString normalized = normalizedPhoneNumber(typed);
        // An empty message marks a row that should be accepted. If a row meant to be refused gets
        // through, the failure shows the number it became.
        QVERIFY2(message.isEmpty(), qPrintable(u"accepted as "_qs + normalized));
        QCOMPARE(normalized, number);
    } catch (const ValidationError &e) {
        // A row that should have been accepted has an empty message, so an unexpected refusal
        // fails here and shows its text.
        QCOMPARE(e.message(), message);
    }
}

OSTRANE_TEST_MAIN(TestPhoneNumbers)
#include "tst_PhoneNumbers.moc"
