#include "support/TestRegistry.h"
#include "ui/style/Symbols.h"
#include "ui/style/TypeScale.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QRawFont>
#include <QTest>

using namespace ostrane;

/// The packaged faces, the type scale and the one symbol table.
class TestTypeScale : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { TypeScale::loadFonts(); }
    void scaleHasItsSizesAndWeights_data();
    void scaleHasItsSizesAndWeights();
    void monospacedDigitsDoNotShift();
    void everySymbolHasAGlyph();
    void unknownSymbolDrawsNothing();
};

void TestTypeScale::scaleHasItsSizesAndWeights_data()
{
    QTest::addColumn<QFont>("font");
    QTest::addColumn<qreal>("points");
    QTest::addColumn<int>("weight");
    QTest::newRow("display") << TypeScale::displayFont() << 28.0 << int(QFont::DemiBold);
    QTest::newRow("page title") << TypeScale::pageTitleFont() << 22.0 << int(QFont::DemiBold);
    QTest::newRow("headline") << TypeScale::headlineFont() << 15.0 << int(QFont::DemiBold);
    QTest::newRow("body strong") << TypeScale::bodyStrongFont() << 13.5 << int(QFont::DemiBold);
    QTest::newRow("body") << TypeScale::bodyFont() << 13.5 << int(QFont::Normal);
    QTest::newRow("control") << TypeScale::controlFont() << 13.0 << int(QFont::Medium);
    QTest::newRow("detail") << TypeScale::detailFont() << 12.5 << int(QFont::Normal);
    QTest::newRow("section") << TypeScale::sectionFont() << 12.0 << int(QFont::DemiBold);
    QTest::newRow("caption") << TypeScale::captionFont() << 11.5 << int(QFont::Normal);
    QTest::newRow("control re-weighted") << TypeScale::weighted(TypeScale::controlFont(), QFont::Normal) << 13.0
                                         << int(QFont::Normal);
    // The size is a share of the button's: 0.42 * 28 = 11.76 points.
    QTest::newRow("round button symbol of 28") << TypeScale::symbol(0.42 * 28) << 11.76 << int(QFont::Normal);
}

void TestTypeScale::scaleHasItsSizesAndWeights()
{
    QFETCH(QFont, font);
    QFETCH(qreal, points);
    QFETCH(int, weight);
    // A small tolerance, because a size such as 0.42 * 28 is a floating-point product and need not
    // equal the written 11.76 bit for bit.
    QVERIFY(qAbs(TypeScale::points(font) - points) < 0.001);
    QCOMPARE(int(font.weight()), weight);
    // QFontInfo tells the family that was matched, not the one asked for, so a face that failed to
    // load and was replaced by a system font is caught here.
    QVERIFY(QFontInfo(font).family() == TypeScale::textFamily()
            || QFontInfo(font).family() == TypeScale::symbolFamily());
}

void TestTypeScale::monospacedDigitsDoNotShift()
{
    const QFontMetricsF metrics(TypeScale::monospacedDigits(TypeScale::captionFont()));
    // The width of 0 is the measure for the other nine digits: a changing number keeps its width
    // only if all ten advance equally.
    const qreal width = metrics.horizontalAdvance(QLatin1Char('0'));
    for (char digit = '1'; digit <= '9'; ++digit)
        QCOMPARE(metrics.horizontalAdvance(QLatin1Char(digit)), width);
}

void TestTypeScale::everySymbolHasAGlyph()
{
    const QRawFont raw = QRawFont::fromFont(TypeScale::symbol(13));
    // Checked before any glyph, since a substituted font would make the answers below say nothing
    // about the symbol face.
    QCOMPARE(raw.familyName(), TypeScale::symbolFamily());
    const QStringList names = Symbols::names();
    // Two known names show that the table is filled; with an empty list the loop below would pass
    // without checking anything.
    QVERIFY(names.contains(QStringLiteral("chevron.down")));
    QVERIFY(names.contains(QStringLiteral("exclamationmark.circle")));
    for (const QString &name : names) {
        const QString glyph = Symbols::glyph(name);
        // The size is tested first because front() needs a non-empty string. A symbol must be a
        // single UTF-16 unit, so a surrogate pair fails too.
        QVERIFY2(glyph.size() == 1 && raw.supportsCharacter(glyph.front()), qPrintable(name));
    }
}

void TestTypeScale::unknownSymbolDrawsNothing()
{
    // Must come before the lookup that warns. Qt Test fails the test if the announced message
    // never arrives.
    QTest::ignoreMessage(QtWarningMsg, "no glyph for symbol \"no.such.symbol\"");
    QCOMPARE(Symbols::glyph(QStringLiteral("no.such.symbol")), QString());
    QCOMPARE(Symbols::glyph(QStringLiteral("no.such.symbol")), QString()); // reported once
    QCOMPARE(Symbols::glyph(QString()), QString());
}

OSTRANE_TEST_MAIN(TestTypeScale)
#include "tst_TypeScale.moc"
