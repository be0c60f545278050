#include "support/TestRegistry.h"
#include "ui/layout/WordFlow.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTest>

#include <memory>

using namespace ostrane;

using Sizes = QList<QSizeF>;
using Points = QList<QPointF>;

/// Rows of words: where each child goes, how wide and high the rows are, and the item that
/// places real children so.
class TestWordFlow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void arranges_data();
    void arranges();
    void placesItsChildren();
};

void TestWordFlow::arranges_data()
{
    QTest::addColumn<Sizes>("sizes");
    QTest::addColumn<qreal>("maxWidth");
    QTest::addColumn<Points>("points");
    QTest::addColumn<QSizeF>("size");
    // Words of a line: 4 apart, rows 5 apart.
    QTest::newRow("nothing") << Sizes{} << 100.0 << Points{} << QSizeF(0, 0);
    // 40 + 4 + 40 + 4 = 88, and 88 + 30 passes 100.
    QTest::newRow("third word to the next row")
        << Sizes{{40, 20}, {40, 20}, {30, 20}} << 100.0 << Points{{0, 0}, {44, 0}, {0, 25}} << QSizeF(84, 45);
    // The running x counts the spacing after a word: 88 + 12 reaches 100 exactly and still fits.
    QTest::newRow("reaching the edge exactly")
        << Sizes{{40, 20}, {40, 20}, {12, 20}} << 100.0 << Points{{0, 0}, {44, 0}, {88, 0}} << QSizeF(100, 20);
    QTest::newRow("rows centred on their tallest")
        << Sizes{{30, 10}, {30, 22}, {30, 16}} << 70.0 << Points{{0, 6}, {34, 0}, {0, 27}} << QSizeF(64, 43);
    QTest::newRow("too wide stands alone, not shrunk")
        << Sizes{{150, 20}, {10, 20}, {10, 20}} << 100.0 << Points{{0, 0}, {0, 25}, {14, 25}} << QSizeF(150, 45);
    QTest::newRow("too wide after others")
        << Sizes{{10, 20}, {150, 20}} << 100.0 << Points{{0, 0}, {0, 25}} << QSizeF(150, 45);
    QTest::newRow("unlimited: one row") << Sizes{{40, 20}, {40, 20}, {30, 20}} << std::numeric_limits<qreal>::infinity()
                                        << Points{{0, 0}, {44, 0}, {88, 0}} << QSizeF(118, 20);
    QTest::newRow("no width at all: one word a row")
        << Sizes{{40, 20}, {40, 20}} << 0.0 << Points{{0, 0}, {0, 25}} << QSizeF(40, 45);
}

void TestWordFlow::arranges()
{
    QFETCH(Sizes, sizes);
    QFETCH(qreal, maxWidth);
    QFETCH(Points, points);
    QFETCH(QSizeF, size);
    const WordFlow::Arrangement arranged = WordFlow::arrange(sizes, 4, 5, maxWidth);
    QCOMPARE(arranged.points, points);
    QCOMPARE(arranged.size, size);
}

void TestWordFlow::placesItsChildren()
{
    // Keywords: 6 apart, rows 6 apart; a Repeater among the children takes no place.
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        import Ostrane.Ui
        WordFlow {
            width: 100
            spacing: 6
            lineSpacing: 6
            Repeater {
                model: [40, 40, 30]
                Item { required property int modelData; implicitWidth: modelData; implicitHeight: 26 }
            }
            Item { implicitWidth: 20; implicitHeight: 10; visible: false }
        })",
                      QUrl());
    std::unique_ptr<QObject> made(component.create());
    QVERIFY2(made, qPrintable(component.errorString()));
    auto *flow = qobject_cast<WordFlow *>(made.get());
    QVERIFY(flow);
    // Out of a window nothing polishes on its own.
    flow->ensurePolished();
    QCOMPARE(flow->implicitHeight(), 58.0);
    QList<QPointF> placed;
    for (QQuickItem *child : flow->childItems())
        if (child->isVisible() && child->width() > 0)
            placed.append(child->position());
    QCOMPARE(placed, (Points{{0, 0}, {46, 0}, {0, 32}}));
    QCOMPARE(flow->contentWidth(), 86.0);
    QCOMPARE(flow->implicitWidth(), 122.0);

    // Narrower: each word a row of its own; wider: all in one row.
    flow->setWidth(60);
    flow->ensurePolished();
    QCOMPARE(flow->implicitHeight(), 90.0);
    flow->setWidth(200);
    flow->ensurePolished();
    QCOMPARE(flow->implicitHeight(), 26.0);
    QCOMPARE(flow->contentWidth(), 122.0);
}

OSTRANE_TEST_MAIN(TestWordFlow)
#include "tst_WordFlow.moc"
