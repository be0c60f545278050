/*
 * Checks how AvatarColors turns a name into a colour row, a short text and a pair of colours. The
 * row comes from a hash over the name's bytes, the text from its words, and background and
 * foreground look up the same row for a light or a dark look. Data tables hold the edge cases:
 * empty names, blanks, digits, letters beyond ASCII and hashes that overflow.
 */
#include "support/TestRegistry.h"
#include "ui/rows/AvatarColors.h"

#include <QTest>

using namespace ostrane;

class TestAvatarColors : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void colourRowComesFromTheBytes_data();
    void colourRowComesFromTheBytes();
    void textShowsInitialsOrHash_data();
    void textShowsInitialsOrHash();
    void colorsPairTheTableRow();
};

void TestAvatarColors::colourRowComesFromTheBytes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("index");
    // The expected rows fit a hash that starts at 5381 and, for each UTF-8 byte, multiplies by 33
    // and adds the byte. "A" gives 5381 × 33 + 65 = 177638, and 177638 mod 5 is 3.
    QTest::newRow("empty: 5381 mod 5") << QString() << 1;
    QTest::newRow("single letter") << QStringLiteral("A") << 3;
    // Long names overflow 64 bits, and the row must still land between 0 and 4.
    QTest::newRow("wraps negative") << QStringLiteral("Mary Ann Lee") << 0;
    QTest::newRow("wraps negative, plus sign") << QStringLiteral("+1 555 0100") << 4;
    QTest::newRow("non-ASCII bytes") << QStringLiteral("Zoë Stone") << 0;
    QTest::newRow("long name") << QStringLiteral("a very long name that surely overflows sixty four bits of hash state")
                               << 3;
    QTest::newRow("case matters: Bob") << QStringLiteral("Bob") << 2;
    QTest::newRow("case matters: bob") << QStringLiteral("bob") << 0;
}

void TestAvatarColors::colourRowComesFromTheBytes()
{
    QFETCH(QString, name);
    QFETCH(int, index);
    QCOMPARE(AvatarColors::index(name), index);
}

void TestAvatarColors::textShowsInitialsOrHash_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::newRow("first and last word") << QStringLiteral("mary ann lee") << QStringLiteral("ML");
    // The leading blank decides: text looks at the very first character of the name, and anything
    // but an ASCII letter there gives "#".
    QTest::newRow("one word, blanks around") << QStringLiteral("  cher ") << QStringLiteral("#");
    QTest::newRow("one word") << QStringLiteral("cher") << QStringLiteral("C");
    QTest::newRow("tabs and line breaks split") << QStringLiteral("Ann\tB\nLee") << QStringLiteral("AL");
    // Only the first character has to be ASCII; the last word may supply any letter.
    QTest::newRow("non-ASCII last word") << QStringLiteral("Zoe Ökan") << QStringLiteral("ZÖ");
    QTest::newRow("empty") << QString() << QStringLiteral("#");
    QTest::newRow("digit") << QStringLiteral("555 0100") << QStringLiteral("#");
    QTest::newRow("plus sign") << QStringLiteral("+1 555") << QStringLiteral("#");
    QTest::newRow("non-ASCII first letter") << QStringLiteral("Ömer Kaya") << QStringLiteral("#");
}

void TestAvatarColors::textShowsInitialsOrHash()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QCOMPARE(AvatarColors::text(name), text);
}

void TestAvatarColors::colorsPairTheTableRow()
{
    // The same name gives "#" from text, because initials skips the blanks and does not apply the
    // first-letter check.
    QCOMPARE(AvatarColors::initials(QStringLiteral("  cher ")), QStringLiteral("C"));
    QCOMPARE(AvatarColors::initials(QString()), QString());
    // The empty name takes row 1 of the table.
    QCOMPARE(AvatarColors::background(QString(), false), QColor(0xE2ECE4));
    // With true the pair turns round: a dark background under a light foreground, where false
    // gives pale under dark.
    QCOMPARE(AvatarColors::background(QString(), true), QColor(0x2F3D33));
    QCOMPARE(AvatarColors::foreground(QString(), false), QColor(0x3B5E45));
    QCOMPARE(AvatarColors::foreground(QString(), true), QColor(0xB4CEBB));
}

OSTRANE_TEST_MAIN(TestAvatarColors)
#include "tst_AvatarColors.moc"
