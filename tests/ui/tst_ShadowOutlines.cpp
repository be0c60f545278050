/*
 * Draws a ShadowOutlines item in a software-rendered window and compares it, pixel by pixel, with
 * a reference that QPainter builds from six nested translucent outlines. The data rows vary the
 * surface size, while spread, layer count and colour stay fixed. The largest grey difference found
 * anywhere decides the result, and its position goes into the failure message.
 */
#include "support/TestRegistry.h"
#include "ui/shapes/ShadowOutlines.h"

#include <QPainter>
#include <QQuickWindow>
#include <QTest>

using namespace ostrane;

/// A floating surface's shadow drawn as one patch looks as its outlines drawn one over another.
class TestShadowOutlines : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void looksAsItsOutlinesOneOverAnother_data();
    void looksAsItsOutlinesOneOverAnother();
};

void TestShadowOutlines::looksAsItsOutlinesOneOverAnother_data()
{
    QTest::addColumn<QSizeF>("surface");
    QTest::addColumn<qreal>("radius");
    QTest::newRow("a ringing card") << QSizeF(440, 180) << 16.0;
    // The tight case: the outermost outline is 44 + 26 = 70 high with radius 16 + 13 = 29, so two
    // corners take up 58 of the 70.
    QTest::newRow("a short strip") << QSizeF(440, 44) << 16.0;
}

void TestShadowOutlines::looksAsItsOutlinesOneOverAnother()
{
    QFETCH(QSizeF, surface);
    QFETCH(qreal, radius);
    constexpr qreal spread = 26;
    constexpr int layers = 6;
    const QColor innermost(0, 0, 0, 60);

    // The graphics API has to be chosen before the first QQuickWindow is constructed.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QQuickWindow window;
    window.setColor(Qt::white);
    // Leaves 40 pixels on each side of the surface; the shadow reaches 13 of them, so white
    // remains around it.
    window.resize(surface.toSize() + QSize(80, 80));
    ShadowOutlines shadow(window.contentItem());
    shadow.setPosition({40 - spread / 2, 40 - spread / 2});
    shadow.setSize(surface + QSizeF(spread, spread));
    shadow.setRadius(radius + spread / 2);
    shadow.setSpread(spread);
    shadow.setLayers(layers);
    shadow.setColor(innermost);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The outlines as separate surfaces would draw them, the innermost and darkest first.
    const QImage drawn = window.grabWindow().convertToFormat(QImage::Format_RGB32);
    QImage expected(drawn.size(), QImage::Format_RGB32);
    // Makes the painter use the same logical coordinates as the grab on a scaled screen.
    expected.setDevicePixelRatio(drawn.devicePixelRatio());
    expected.fill(Qt::white);
    QPainter painter(&expected);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int layer = 0; layer < layers; ++layer) {
        // Widths grow from 26 / 6, about 4.3, for the first layer to the full 26 for the last.
        const qreal wider = spread * (layer + 1) / layers;
        const QRectF outline(40 - wider / 2, 40 - wider / 2, surface.width() + wider, surface.height() + wider);
        QColor shade = innermost;
        // Alpha falls in equal steps from 60 to 10. The middle lies under all six outlines and so
        // ends up darkest.
        shade.setAlphaF(innermost.alphaF() * float(layers - layer) / layers);
        painter.fillPath(ContinuousRectangle::path(outline, radius + wider / 2), shade);
    }
    painter.end();

    int worst = 0;
    QPoint where;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            // Black over white gives pure greys, so one grey value stands for the whole pixel.
            const int difference = qAbs(qGray(drawn.pixel(x, y)) - qGray(expected.pixel(x, y)));
            if (difference > worst) {
                worst = difference;
                where = {x, y};
            }
        }
    }
    QVERIFY2(worst <= 6, qPrintable(QStringLiteral("%1 apart at %2,%3").arg(worst).arg(where.x()).arg(where.y())));
}

OSTRANE_TEST_MAIN(TestShadowOutlines)
#include "tst_ShadowOutlines.moc"
