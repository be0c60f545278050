/*
 * Checks ContinuousRectangle on two levels. The geometry tests ask for its outline, its hit test
 * and its stretch spans directly and need no window. The drawing tests put the item in a window of
 * the software renderer, wait until it is exposed, then compare grabbed pixels or count scene
 * graph nodes and paint calls. Two helper items supply those counts: one looks at the node its
 * base class returns at each sync, the other hangs a node of its own under the items being tested.
 * Slots ending in _data feed rows to the slot of the same name.
 */
#include "support/TestRegistry.h"
#include "ui/shapes/ContinuousRectangle.h"

#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QSGRenderNode>
#include <QSignalSpy>
#include <QTest>

using namespace ostrane;

namespace {

/// A rectangle that counts the pieces of its node each time the window syncs it.
class CountedRectangle : public ContinuousRectangle
{
public:
    using ContinuousRectangle::ContinuousRectangle;

    // Starts at -1 so that a test waiting for 0 pieces cannot pass before the first sync has run.
    int pieces = -1;

protected:
    // Runs during the sync of the scene graph, when the GUI thread is either blocked or doing the
    // sync itself, so a plain int can be written here and read by the test.
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *data) override
    {
        QSGNode *node = ContinuousRectangle::updatePaintNode(old, data);
        // No node at all counts as 0 pieces, the same as a node without children, because both
        // draw nothing.
        pieces = node ? node->childCount() : 0;
        return node;
    }
};

/// An item under others that counts the times the renderer paints it.
class PaintCounter : public QQuickItem
{
public:
    // The flag is what makes the scene graph call updatePaintNode; without it there would be no
    // node and the count would stay at 0.
    explicit PaintCounter(QQuickItem *parent)
        : QQuickItem(parent)
    {
        setFlag(ItemHasContents);
    }

    // Raised through the pointer that the node holds, so it counts render calls and not syncs.
    int paints = 0;

protected:
    // The cast holds because this item returns no other kind of node. The scene graph owns the
    // node once it is returned and hands it back as `old` at the next sync.
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override
    {
        auto *node = static_cast<Node *>(old);
        if (!node)
            node = new Node(&paints);
        node->bounds = boundingRect();
        // Tells the renderer that the node changed, so a sync of this item gets it painted again.
        // A frame in which just other items change does not pass through here.
        node->markDirty(QSGNode::DirtyMaterial);
        return node;
    }

private:
    class Node : public QSGRenderNode
    {
    public:
        explicit Node(int *paints)
            : m_paints(paints)
        {
        }
        QRectF bounds;
        StateFlags changedStates() const override { return {}; }
        // Promises that drawing stays within rect(). The software renderer can then leave the node
        // out of a frame whose changes do not concern that area, which the occlusion test depends
        // on.
        RenderingFlags flags() const override { return BoundedRectRendering; }
        QRectF rect() const override { return bounds; }
        // Draws nothing; being called is the whole event that is measured.
        void render(const RenderState *) override { ++*m_paints; }

    private:
        int *m_paints;
    };
};

/// A window drawn by the renderer the app draws with (the runner's first window settles it for
/// the process), white behind its items.
void showSoftware(QQuickWindow &window, QSize size)
{
    // Has to come before show(), as the graphics API is fixed once the scene graph has started.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    window.setColor(Qt::white);
    window.resize(size);
    window.show();
}

} // namespace

/// The outline of continuous corners: where it runs, where it eases, and that hit tests follow it.
class TestContinuousRectangle : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs the two slots by name and runs the second once for each row of the first, so a
    // rename must change both.
    void outlineFillsItsRectangle_data();
    void outlineFillsItsRectangle();
    void edgesEaseIntoTheArc();
    void halfTheShorterSideMakesACapsule_data();
    void halfTheShorterSideMakesACapsule();
    void hitsLandInsideTheOutline_data();
    void hitsLandInsideTheOutline();
    void drawsAsIfPaintedWhole_data();
    void drawsAsIfPaintedWhole();
    void holdsOnlyThePiecesItDraws_data();
    void holdsOnlyThePiecesItDraws();
    void appearsInPlaceOnceItShows();
    void hidesWhatLiesUnderItWhileSomethingMovesOnIt_data();
    void hidesWhatLiesUnderItWhileSomethingMovesOnIt();
};

void TestContinuousRectangle::outlineFillsItsRectangle_data()
{
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<qreal>("radius");
    QTest::newRow("text button") << QRectF(0, 0, 120, 32) << 8.0;
    QTest::newRow("capsule") << QRectF(0, 0, 120, 32) << 16.0;
    // Half the shorter side is 10, so a radius of 50 cannot fit; the outline must still fill the
    // rectangle exactly and still cut its corners.
    QTest::newRow("radius beyond half the side") << QRectF(0, 0, 100, 20) << 50.0;
    QTest::newRow("circle") << QRectF(0, 0, 28, 28) << 14.0;
    QTest::newRow("square corners") << QRectF(0, 0, 40, 30) << 0.0;
    QTest::newRow("negative radius: square corners") << QRectF(0, 0, 40, 30) << -4.0;
    // The offset catches an outline that is built around the origin instead of the rectangle's own
    // corner.
    QTest::newRow("away from the origin") << QRectF(3.5, 7, 60, 40) << 12.0;
}

void TestContinuousRectangle::outlineFillsItsRectangle()
{
    QFETCH(QRectF, rect);
    QFETCH(qreal, radius);
    const QPainterPath path = ContinuousRectangle::path(rect, radius);
    const QRectF bounds = path.boundingRect();
    // Exactly as large as the rectangle: it touches every edge and never leaves it.
    QVERIFY2(qAbs(bounds.left() - rect.left()) < 1e-6 && qAbs(bounds.top() - rect.top()) < 1e-6
                 && qAbs(bounds.right() - rect.right()) < 1e-6 && qAbs(bounds.bottom() - rect.bottom()) < 1e-6,
             qPrintable(QStringLiteral("bounds %1,%2 %3x%4")
                            .arg(bounds.x())
                            .arg(bounds.y())
                            .arg(bounds.width())
                            .arg(bounds.height())));
    QVERIFY(path.contains(rect.center()));
    QCOMPARE(path.currentPosition(), path.elementAt(0)); // closed where it started
    // A point just inside the box's corner. A circular corner of radius 8 crosses the diagonal
    // about 2.34 in from each side, so (0.3, 0.3) lies outside it; with a radius of 0 or less the
    // corner is square and holds the point.
    QCOMPARE(path.contains(rect.topLeft() + QPointF(0.3, 0.3)), radius <= 0);
    // A rectangle without width gives an empty path, whatever the radius.
    QVERIFY(ContinuousRectangle::path(QRectF(0, 0, 0, 10), radius).isEmpty());
}

void TestContinuousRectangle::edgesEaseIntoTheArc()
{
    // With a side of 100 and a radius of 20 the corners lie far apart, so each edge has a straight
    // stretch in its middle.
    const QRectF rect(0, 0, 100, 100);
    const QPainterPath continuous = ContinuousRectangle::path(rect, 20);
    QPainterPath circular;
    circular.addRoundedRect(rect, 20, 20);
    // Just before a circular arc would begin, the continuous edge has already left the straight line.
    QVERIFY(circular.contains(QPointF(19, 0.15)));
    // At x = 19 the circular corner lies about 0.025 below the top edge, so it still holds a point
    // 0.15 down. The continuous one must already have dropped further than that.
    QVERIFY(!continuous.contains(QPointF(19, 0.15)));
    // The same point seen from the right edge, so the easing has to run along both sides of a
    // corner.
    QVERIFY(!continuous.contains(QPointF(99.85, 19)));
    // Well before it, both are straight.
    QVERIFY(continuous.contains(QPointF(40, 0.15)));
    // Across the diagonal the corner is the circle of the radius: the same point as a circular corner.
    const qreal diagonal = 20 * (1 - M_SQRT1_2);
    // The diagonal crossing is 20 × (1 − 0.7071) ≈ 5.86 from each side. A point at 5.66 must be
    // outside and one at 6.06 inside, which pins the outline to within 0.2 on each axis.
    QVERIFY(!continuous.contains(QPointF(diagonal - 0.2, diagonal - 0.2)));
    QVERIFY(continuous.contains(QPointF(diagonal + 0.2, diagonal + 0.2)));
    QVERIFY(continuous.contains(QPointF(100 - diagonal - 0.2, 100 - diagonal - 0.2)));
}

void TestContinuousRectangle::halfTheShorterSideMakesACapsule_data()
{
    QTest::addColumn<QSizeF>("size");
    QTest::newRow("circle") << QSizeF(28, 28);
    QTest::newRow("capsule") << QSizeF(90, 28);
    QTest::newRow("upright capsule") << QSizeF(28, 90);
}

void TestContinuousRectangle::halfTheShorterSideMakesACapsule()
{
    QFETCH(QSizeF, size);
    const QPainterPath path = ContinuousRectangle::path(QRectF(QPointF(), size), 14);
    // A capsule is every point within 14 of the segment between its two end centres.
    const QPointF first(14, 14);
    // For the 28 × 28 row both centres are (14, 14) and the segment shrinks to a point; for 90 ×
    // 28 the far centre is (76, 14).
    const QPointF last(size.width() - 14, size.height() - 14);
    // Signed distance to the exact capsule, negative inside. The point is projected onto the
    // segment, held to its ends, and the radius is taken off the distance left. For 90 × 28, the
    // point (80, 14) projects to t = 66/62, held to 1, so it is 4 from (76, 14) and its depth is
    // −10.
    const auto capsuleDepth = [&](QPointF p) {
        const QPointF axis = last - first;
        const qreal length = QPointF::dotProduct(axis, axis);
        // The circle has a segment of length 0, so the division is left out and its one centre is
        // used.
        const qreal t = length > 0 ? std::clamp(QPointF::dotProduct(p - first, axis) / length, 0.0, 1.0) : 0.0;
        const QPointF nearest = first + t * axis;
        return std::hypot(p.x() - nearest.x(), p.y() - nearest.y()) - 14;
    };
    // Every half point, a quarter point in from its grid.
    for (int column = 0; 0.25 + 0.5 * column < size.width(); ++column) {
        for (int row = 0; 0.25 + 0.5 * row < size.height(); ++row) {
            const qreal x = 0.25 + 0.5 * column;
            const qreal y = 0.25 + 0.5 * row;
            const qreal depth = capsuleDepth(QPointF(x, y));
            // Points within 0.1 of the exact edge are skipped, which leaves the outline that much
            // room to differ from a true capsule.
            if (qAbs(depth) > 0.1)
                QVERIFY2(path.contains(QPointF(x, y)) == (depth < 0),
                         qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
        }
    }
}

void TestContinuousRectangle::hitsLandInsideTheOutline_data()
{
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<qreal>("radius");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<bool>("inside");
    const QSizeF round(32, 32);
    const QSizeF pill(100, 32);
    QTest::newRow("round button: centre") << round << 16.0 << QPointF(16, 16) << true;
    // 14 from the centre on both axes is about 19.8 away, beyond the radius of 16, though well
    // within the box.
    QTest::newRow("round button: corner of its box") << round << 16.0 << QPointF(2, 2) << false;
    QTest::newRow("round button: near the edge, inside") << round << 16.0 << QPointF(16, 1) << true;
    QTest::newRow("capsule: end of its box") << pill << 16.0 << QPointF(1, 3) << false;
    QTest::newRow("capsule: middle of its edge") << pill << 16.0 << QPointF(50, 0.5) << true;
    QTest::newRow("rounded rectangle: corner") << pill << 8.0 << QPointF(0.5, 0.5) << false;
    QTest::newRow("rounded rectangle: beside the corner") << pill << 8.0 << QPointF(6, 6) << true;
    QTest::newRow("outside the box") << pill << 8.0 << QPointF(50, -1) << false;
    // Level with the middle no corner could shut the point out, so the box's right side itself has
    // to.
    QTest::newRow("outside the box, level with its middle") << pill << 8.0 << QPointF(101, 16) << false;
    QTest::newRow("square corners: the corner itself") << pill << 0.0 << QPointF(0.5, 0.5) << true;
}

// Needs no window: the size and the radius set here are all that the hit test is given.
void TestContinuousRectangle::hitsLandInsideTheOutline()
{
    QFETCH(QSizeF, size);
    QFETCH(qreal, radius);
    QFETCH(QPointF, point);
    QFETCH(bool, inside);
    ContinuousRectangle shape;
    shape.setSize(size);
    shape.setRadius(radius);
    QCOMPARE(shape.contains(point), inside);
}

void TestContinuousRectangle::drawsAsIfPaintedWhole_data()
{
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<qreal>("radius");
    // The largest patch side expected: a tall panel holds its corners, not its height.
    QTest::addColumn<qreal>("patchAtMost");
    QTest::newRow("panel as tall as a long list") << QSizeF(300, 1400) << 10.0 << 40.0;
    QTest::newRow("wide card") << QSizeF(900, 120) << 14.0 << 60.0;
    QTest::newRow("wide capsule") << QSizeF(400, 28) << 14.0 << 60.0;
    QTest::newRow("text button") << QSizeF(80, 26) << 8.0 << 80.0;
    QTest::newRow("circle") << QSizeF(28, 28) << 14.0 << 28.0;
    QTest::newRow("square corners") << QSizeF(200, 300) << 0.0 << 10.0;
}

// First checks the spans, in which a small source patch is stretched over the item's length, then
// holds the window's pixels against paint() drawing the whole shape in one go.
void TestContinuousRectangle::drawsAsIfPaintedWhole()
{
    QFETCH(QSizeF, size);
    QFETCH(qreal, radius);
    QFETCH(qreal, patchAtMost);
    const qreal shorter = std::min(size.width(), size.height());
    const QList<ContinuousRectangle::Span> across = ContinuousRectangle::spans(size.width(), shorter, radius, 1);
    const QList<ContinuousRectangle::Span> down = ContinuousRectangle::spans(size.height(), shorter, radius, 1);
    // The end of the last span gives the patch's length in source terms and the covered length in
    // target terms. The first must stay small, as with at most 40 for a panel 1400 tall, and the
    // second must reach the item's far side exactly.
    QVERIFY(down.constLast().sourceEnd <= patchAtMost);
    QCOMPARE(down.constLast().targetEnd, size.height());
    QCOMPARE(across.constLast().targetEnd, size.width());

    QQuickWindow window;
    ContinuousRectangle shape(window.contentItem());
    // The window is 20 larger than the item, so a white margin of 10 surrounds it and a pixel
    // drawn outside the item shows up as a difference.
    shape.setPosition({10, 10});
    shape.setSize(size);
    shape.setRadius(radius);
    shape.setColor(QColor(40, 90, 200));
    shape.setWashColor(Qt::black);
    shape.setWash(0.2);
    shape.setBorderColor(QColor(250, 120, 0));
    showSoftware(window, QSize(int(size.width()) + 20, int(size.height()) + 20));
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Drawn first, then again once its colour and size change (a theme change, a layout pass).
    for (const bool changed : {false, true}) {
        if (changed) {
            shape.setColor(QColor(30, 30, 30));
            // Losing 4 in height also moves the limit of the radius: the 400 × 28 capsule becomes
            // 24 tall, where half the side is 12 and the radius of 14 no longer fits.
            shape.setSize(size - QSizeF(0, 4));
        }
        const QImage drawn = window.grabWindow().convertToFormat(QImage::Format_RGB32);
        QImage whole(drawn.size(), QImage::Format_RGB32);
        // Lets the painter work in the item's own units on an image that has the pixel count of
        // the grab.
        whole.setDevicePixelRatio(drawn.devicePixelRatio());
        whole.fill(Qt::white);
        QPainter painter(&whole);
        painter.translate(10, 10);
        shape.paint(&painter, QRectF(QPointF(), shape.size()));
        painter.end();

        // Every pixel within a few steps of the whole painting: the stretched edges show no seam.
        int worst = 0;
        QPoint where;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                const QRgb a = drawn.pixel(x, y);
                const QRgb b = whole.pixel(x, y);
                // The largest difference of the three channels counts: (40, 90, 200) against (36,
                // 92, 190) gives 4, 2 and 10, so 10.
                const int difference =
                    std::max({qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b)), qAbs(qBlue(a) - qBlue(b))});
                if (difference > worst) {
                    worst = difference;
                    where = {x, y};
                }
            }
        }
        QVERIFY2(worst <= 24,
                 qPrintable(QStringLiteral("%1 apart at %2,%3%4")
                                .arg(worst)
                                .arg(where.x())
                                .arg(where.y())
                                .arg(changed ? u" after a change"_qs : QString())));
    }
}

void TestContinuousRectangle::holdsOnlyThePiecesItDraws_data()
{
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<qreal>("radius");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<qreal>("wash");
    QTest::addColumn<QColor>("border");
    QTest::addColumn<int>("pieces");
    const QColor none = Qt::transparent;
    const QColor blue(40, 90, 200);
    // Fill, wash and border all draw nothing here, so the item must hold no piece at all.
    QTest::newRow("a row's wash at rest") << QSizeF(316, 51) << 10.0 << none << 0.0 << none << 0;
    QTest::newRow("the same row hovered") << QSizeF(316, 51) << 10.0 << none << 0.2 << none << 9;
    QTest::newRow("an outline alone") << QSizeF(200, 100) << 10.0 << none << 0.0 << blue << 9;
    QTest::newRow("a small circle") << QSizeF(28, 28) << 14.0 << blue << 0.0 << none << 1;
    // Three pieces across and one down, as the rounded ends take up the full height. The tall
    // panel is cut in three both ways, which makes 9, and the small circle is a single piece.
    QTest::newRow("a wide capsule") << QSizeF(400, 28) << 14.0 << blue << 0.0 << none << 3;
    QTest::newRow("a tall panel") << QSizeF(300, 1400) << 10.0 << blue << 0.0 << none << 9;
}

// Everything is set before the window shows, so the expected count belongs to the settled state
// and not to a change between two states.
void TestContinuousRectangle::holdsOnlyThePiecesItDraws()
{
    QFETCH(QSizeF, size);
    QFETCH(qreal, radius);
    QFETCH(QColor, color);
    QFETCH(qreal, wash);
    QFETCH(QColor, border);
    QFETCH(int, pieces);
    QQuickWindow window;
    CountedRectangle shape(window.contentItem());
    shape.setSize(size);
    shape.setRadius(radius);
    shape.setColor(color);
    shape.setWashColor(Qt::black);
    shape.setWash(wash);
    shape.setBorderColor(border);
    showSoftware(window, size.toSize());
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Every piece is walked and clipped on each frame of the window, wherever it draws.
    QTRY_COMPARE(shape.pieces, pieces);
}

void TestContinuousRectangle::appearsInPlaceOnceItShows()
{
    QQuickWindow window;
    QQuickItem row(window.contentItem());
    // The parent's offset matters: pieces made after the first frame must still be placed by the
    // transforms of the items above them.
    row.setPosition({30, 20});
    CountedRectangle shape(&row);
    shape.setPosition({10, 10});
    shape.setSize({28, 28});
    shape.setRadius(14);
    shape.setColor(Qt::transparent);
    shape.setWashColor(Qt::black);
    showSoftware(window, {200, 120});
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The item stands at (30 + 10, 20 + 10) = (40, 30) in the window, and its centre is 14 further
    // each way.
    const QPoint middle(40 + 14, 30 + 14);
    // Grabs the window afresh at each call and gives the grey value of one pixel: 255 for the
    // white background, 0 for the full black wash.
    const auto shade = [&window](QPoint at) { return qGray(window.grabWindow().pixel(at)); };
    QTRY_COMPARE(shape.pieces, 0);
    QCOMPARE(shade(middle), 255);

    // Hovered: its wash shows where it stands, not at the window's corner.
    shape.setWash(1);
    QTRY_COMPARE(shape.pieces, 1);
    QCOMPARE(shade(middle), 0);
    // The circle's centre would fall here if the offsets of the item and its parent were lost.
    QCOMPARE(shade({14, 14}), 255);
    // Grown into a capsule: three pieces, made anew, in place too.
    shape.setWidth(120);
    QTRY_COMPARE(shape.pieces, 3);
    // At 100 across, the point lies outside the old width of 28 and inside the new one of 120, so
    // it proves that the new pieces are drawn.
    QCOMPARE(shade({40 + 100, 30 + 14}), 0);
    QCOMPARE(shade({14, 14}), 255);
    // At rest again: nothing left behind.
    shape.setWash(0);
    QTRY_COMPARE(shape.pieces, 0);
    QCOMPARE(shade(middle), 255);
    QCOMPARE(shade({40 + 100, 30 + 14}), 255);
}

void TestContinuousRectangle::hidesWhatLiesUnderItWhileSomethingMovesOnIt_data()
{
    QTest::addColumn<QColor>("color");
    QTest::addColumn<bool>("hides");
    QTest::newRow("an opaque card") << QColor(250, 250, 252) << true;
    QTest::newRow("a translucent card") << QColor(250, 250, 252, 200) << false;
}

void TestContinuousRectangle::hidesWhatLiesUnderItWhileSomethingMovesOnIt()
{
    QFETCH(QColor, color);
    QFETCH(bool, hides);
    QQuickWindow window;
    // Made before the card under the same parent, so it is painted first and lies below it.
    PaintCounter under(window.contentItem());
    under.setSize({300, 200});
    ContinuousRectangle card(window.contentItem());
    card.setPosition({20, 20});
    card.setSize({260, 160});
    card.setRadius(16);
    card.setColor(color);
    card.setBorderColor(QColor(0, 0, 0, 30));
    // A halo swelling on the card: each step a frame that draws where it moved.
    ContinuousRectangle halo(&card);
    // In the window the halo covers 120 to 160 across and 80 to 120 down. Even at its largest
    // scale, 1.1, it stays inside the card, away from the rounded corners and the translucent
    // border.
    halo.setPosition({100, 60});
    halo.setSize({40, 40});
    halo.setRadius(20);
    halo.setColor(QColor(40, 90, 200, 90));
    showSoftware(window, {300, 200});
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(under.paints > 0);

    // Counts from here on, so frames drawn while the window was opening do not mix with the steps.
    QSignalSpy frames(&window, &QQuickWindow::frameSwapped);
    const int before = under.paints;
    for (int step = 1; step <= 5; ++step) {
        halo.setScale(1 + 0.02 * step);
        // Waits for the frame of each step before the next one. Several scale changes could
        // otherwise share a frame, and the count of 5 under a translucent card would fall short.
        QTRY_COMPARE(frames.size(), step);
    }
    // Under an opaque card, what lies below is not painted again; under a translucent one it
    // shows through, so it is, each step.
    QCOMPARE(under.paints - before, hides ? 0 : 5);
}

OSTRANE_TEST_MAIN(TestContinuousRectangle)
#include "tst_ContinuousRectangle.moc"
