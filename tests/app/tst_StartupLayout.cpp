#include "startup/StartupLayout.h"

#include <QSignalSpy>
#include <QTest>

using namespace ostrane;

/// The start-up screen's geometry for the space it gets.
class TestStartupLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void logoAndProgressFollowTheSpace_data();
    void logoAndProgressFollowTheSpace();
};

void TestStartupLayout::logoAndProgressFollowTheSpace_data()
{
    QTest::addColumn<QSizeF>("space");
    QTest::addColumn<qreal>("side");

    QTest::newRow("default window") << QSizeF(1180, 760) << qreal(240);
    // The smallest window with both notice bars above the content still gets the cap.
    QTest::newRow("minimum window under two bars") << QSizeF(820, 472) << qreal(240);
    QTest::newRow("cap reached exactly") << QSizeF(900, 400) << qreal(240);
    QTest::newRow("short space") << QSizeF(600, 300) << qreal(180);
    QTest::newRow("narrow space") << QSizeF(200, 700) << qreal(120);
    QTest::newRow("no space") << QSizeF(0, 0) << qreal(0);
}

void TestStartupLayout::logoAndProgressFollowTheSpace()
{
    QFETCH(QSizeF, space);
    QFETCH(qreal, side);

    StartupLayout layout;
    QSignalSpy changes(&layout, &StartupLayout::geometryChanged);
    layout.setWidth(space.width());
    layout.setHeight(space.height());
    layout.setHeight(space.height()); // the same value: no change to report
    QCOMPARE(changes.size(), int(space.width() != 0) + int(space.height() != 0));

    QCOMPARE(layout.logoSide(), side);
    QCOMPARE(layout.logoCentre(), QPointF(space.width() / 2, space.height() / 2));
    // 28 points below the logo's bottom edge.
    QCOMPARE(layout.progressCentre(), QPointF(space.width() / 2, space.height() / 2 + side / 2 + 28));
}

QTEST_GUILESS_MAIN(TestStartupLayout)
#include "tst_StartupLayout.moc"
