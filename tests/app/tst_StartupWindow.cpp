#include "startup/SpinnerSpokes.h"
#include "startup/StartupLook.h"
#include "startup/StartupWindow.h"
#include "support/TestRegistry.h"

#include <QImage>
#include <QTest>

using namespace ostrane;

namespace {

/// The colour drawn at `point` (in points) of a window's picture.
QColor colourAt(const QImage &picture, QPointF point)
{
    return picture.pixelColor((point * picture.devicePixelRatio()).toPoint());
}

bool near(const QColor &drawn, const QColor &wanted)
{
    return std::abs(drawn.red() - wanted.red()) <= 8 && std::abs(drawn.green() - wanted.green()) <= 8
        && std::abs(drawn.blue() - wanted.blue()) <= 8;
}

} // namespace

/// The window the launcher shows before anything else is loaded, read from its pixels.
class TestStartupWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void drawsTheLaunchScreenUntilTheStartEnds_data();
    void drawsTheLaunchScreenUntilTheStartEnds();
};

void TestStartupWindow::drawsTheLaunchScreenUntilTheStartEnds_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("as it opens") << QSize(1180, 760);
    QTest::newRow("smallest") << QSize(820, 560);
}

void TestStartupWindow::drawsTheLaunchScreenUntilTheStartEnds()
{
    QFETCH(QSize, size);
    StartupWindow window;
    QCOMPARE(window.objectName(), QStringLiteral("main"));
    QCOMPARE(window.title(), QStringLiteral("Ostrane"));
    QCOMPARE(window.size(), QSize(1180, 760));
    QCOMPARE(window.minimumSize(), QSize(820, 560));
    window.resize(size);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(window.look()->size(), QSizeF(size));

    // The launch colour over the window, the logo (a hollow white ring with a light blue arc
    // inside it and a white dot at its upper right, 240 points across) centred, the spinner 28
    // points below it.
    const QImage first = window.grabWindow();
    const QColor white(Qt::white);
    const QPointF centre(size.width() / 2.0, size.height() / 2.0);
    const qreal scale = 240.0 / 256; // the logo's drawing is on a 256-point square
    const QPointF logo = centre - QPointF(120, 120);
    QVERIFY(near(colourAt(first, {4, 4}), StartupLook::launchBlue));
    QVERIFY(near(colourAt(first, {size.width() - 4.0, size.height() - 4.0}), StartupLook::launchBlue));
    QVERIFY(near(colourAt(first, centre), StartupLook::launchBlue));
    QVERIFY(near(colourAt(first, centre - QPointF(78 * scale, 0)), white));
    QVERIFY(near(colourAt(first, centre + QPointF(0, 78 * scale)), white));
    QVERIFY(near(colourAt(first, logo + QPointF(171, 85) * scale), QColor(0x9C, 0xC3, 0xFF)));
    QVERIFY(near(colourAt(first, logo + QPointF(190, 66) * scale), white));
    const QRectF spinner(centre + QPointF(-8, 120 + 28 - 8), QSizeF(16, 16));
    QVERIFY(!near(colourAt(first, spinner.center() - QPointF(0, 6)), StartupLook::launchBlue)); // a spoke
    QVERIFY(near(colourAt(first, spinner.center()), StartupLook::launchBlue));

    // The spinner turns, and nothing else moves.
    QVERIFY(window.look()->spinner()->turning());
    const int step = window.look()->spinner()->step();
    QTRY_VERIFY(window.look()->spinner()->step() != step);
    const QImage turned = window.grabWindow();
    const auto part = [](const QImage &picture, const QRectF &points) {
        return picture.copy(
            QRectF(points.topLeft() * picture.devicePixelRatio(), points.size() * picture.devicePixelRatio())
                .toAlignedRect());
    };
    QVERIFY(part(turned, spinner) != part(first, spinner));
    const QRectF above(0, 0, size.width(), spinner.top());
    QCOMPARE(part(turned, above), part(first, above));

    // Once the start ends the screen goes, and with it the spinner's work.
    window.setStarting(false);
    QVERIFY(!near(colourAt(window.grabWindow(), {4, 4}), StartupLook::launchBlue));
    QVERIFY(!window.look()->spinner()->turning());
}

OSTRANE_TEST_MAIN(TestStartupWindow)
#include "tst_StartupWindow.moc"
