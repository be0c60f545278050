/*
 * Pins the look of buttons, chips and tabs as plain values, without drawing anything. WashRule,
 * PillButtonStyle and ChipStyle are called through static functions that take a state or a kind
 * and return a number, a font weight or a Theme entry. The data tables list the states, above all
 * those where two apply at once, such as pressed and hovered, and so fix which one wins.
 */
#include "support/TestRegistry.h"
#include "ui/buttons/ChipStyle.h"
#include "ui/buttons/PillButtonStyle.h"
#include "ui/style/WashRule.h"

#include <QFont>
#include <QTest>

using namespace ostrane;

/// The looks of the kit's buttons, chips and tabs in their states.
class TestButtonStyles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void washFollowsPointer_data();
    void washFollowsPointer();
    void kindsDrawTheirLook_data();
    void kindsDrawTheirLook();
    void compactIsSmaller();
    void chipsAndTabsFollowTheirState_data();
    void chipsAndTabsFollowTheirState();
    void tabReadsItsCount();
};

void TestButtonStyles::washFollowsPointer_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("pressed");
    QTest::addColumn<bool>("hovering");
    QTest::addColumn<qreal>("wash");
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<qreal>("opacity");
    QTest::newRow("resting") << true << false << false << 0.0 << 1.0 << 1.0;
    QTest::newRow("hovered") << true << false << true << 0.06 << 1.0 << 1.0;
    // Press is not added to hover: the wash is 0.12, not 0.18.
    QTest::newRow("pressed while hovered: press wins") << true << true << true << 0.12 << 0.97 << 1.0;
    QTest::newRow("pressed") << true << true << false << 0.12 << 0.97 << 1.0;
    // Disabled overrides both pointer states, so neither wash nor shrinking shows, and only the
    // opacity changes.
    QTest::newRow("disabled, pressed and hovered") << false << true << true << 0.0 << 1.0 << 0.45;
}

void TestButtonStyles::washFollowsPointer()
{
    QFETCH(bool, enabled);
    QFETCH(bool, pressed);
    QFETCH(bool, hovering);
    QFETCH(qreal, wash);
    QFETCH(qreal, scale);
    QFETCH(qreal, opacity);
    QCOMPARE(WashRule::amount(enabled, pressed, hovering), wash);
    // Scale takes no hover argument, since only a press shrinks the button.
    QCOMPARE(WashRule::scale(enabled, pressed), scale);
    QCOMPARE(WashRule::opacity(enabled), opacity);
}

void TestButtonStyles::kindsDrawTheirLook_data()
{
    // The enum types are used as column types, and each QFETCH must name the same type as its
    // column, or the test aborts when it runs.
    QTest::addColumn<PillButtonStyle::Kind>("kind");
    QTest::addColumn<Theme::Entry>("label");
    QTest::addColumn<Theme::Entry>("fill");
    // The fill of the round form; among these kinds it differs from the ordinary fill only for
    // secondary.
    QTest::addColumn<Theme::Entry>("roundFill");
    QTest::addColumn<Theme::Entry>("tint");
    QTest::addColumn<qreal>("radius"); // of a 32-point button
    QTest::addColumn<bool>("bordered");
    QTest::addColumn<int>("weight");
    using P = Theme;
    using K = PillButtonStyle;
    // Weights are cast to int because fontWeight is compared as an int and QFont::Weight is an
    // enum.
    QTest::newRow("primary") << K::Primary << P::OnSolid << P::Solid << P::Solid << P::OnSolid << 8.0 << false
                             << int(QFont::DemiBold);
    // The only kind with a border.
    QTest::newRow("secondary") << K::Secondary << P::Ink << P::Raised << P::ControlFill << P::Ink << 8.0 << true
                               << int(QFont::Medium);
    // A capsule's radius is half the height, so 32 gives 16; the other kinds have a fixed-looking
    // 8 at this height.
    QTest::newRow("positive: capsule") << K::Positive << P::White << P::GreenFill << P::GreenFill << P::Ink << 16.0
                                       << false << int(QFont::DemiBold);
    QTest::newRow("danger: capsule") << K::Danger << P::White << P::RedFill << P::RedFill << P::Ink << 16.0 << false
                                     << int(QFont::DemiBold);
    QTest::newRow("dangerSoft") << K::DangerSoft << P::Red << P::RedWash << P::RedWash << P::Ink << 8.0 << false
                                << int(QFont::DemiBold);
    // Label and fill are the same entry, so the text can be read only because the fill is drawn at
    // 0.14 opacity.
    QTest::newRow("soft") << K::Soft << P::Accent << P::Accent << P::Accent << P::Ink << 8.0 << false
                          << int(QFont::Medium);
}

void TestButtonStyles::kindsDrawTheirLook()
{
    QFETCH(PillButtonStyle::Kind, kind);
    QFETCH(Theme::Entry, label);
    QFETCH(Theme::Entry, fill);
    QFETCH(Theme::Entry, roundFill);
    QFETCH(Theme::Entry, tint);
    QFETCH(qreal, radius);
    QFETCH(bool, bordered);
    QFETCH(int, weight);
    QCOMPARE(PillButtonStyle::label(kind), label);
    QCOMPARE(PillButtonStyle::fill(kind), fill);
    QCOMPARE(PillButtonStyle::roundFill(kind), roundFill);
    QCOMPARE(PillButtonStyle::tint(kind), tint);
    // The second argument is the button's height, which the two capsule kinds need for their
    // radius.
    QCOMPARE(PillButtonStyle::radius(kind, 32), radius);
    QCOMPARE(PillButtonStyle::bordered(kind), bordered);
    QCOMPARE(PillButtonStyle::fontWeight(kind), weight);
    // Kept out of the table, since a single kind departs from full opacity.
    QCOMPARE(PillButtonStyle::fillOpacity(kind), kind == PillButtonStyle::Soft ? 0.14 : 1.0);
}

void TestButtonStyles::compactIsSmaller()
{
    QCOMPARE(PillButtonStyle::minimumHeight(true), 28.0);
    QCOMPARE(PillButtonStyle::horizontalPadding(true), 11.0);
    QCOMPARE(PillButtonStyle::minimumHeight(false), 32.0);
    QCOMPARE(PillButtonStyle::horizontalPadding(false), 14.0);
    // The symbol grows with the button: 28 × 0.42 = 11.76.
    QCOMPARE(PillButtonStyle::symbolSize(28), 11.76);
}

void TestButtonStyles::chipsAndTabsFollowTheirState_data()
{
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("pressed");
    QTest::addColumn<bool>("hovering");
    QTest::addColumn<Theme::Entry>("tabText");
    // An unselected tab darkens in steps, from InkSoft at rest through InkMuted under the pointer
    // to Ink when pressed.
    QTest::newRow("unselected") << false << false << false << Theme::InkSoft;
    QTest::newRow("unselected, hovered") << false << false << true << Theme::InkMuted;
    // Pressed and hovered together, and the press wins, as it does for the wash.
    QTest::newRow("unselected, pressed") << false << true << true << Theme::Ink;
    // A selected tab is already at Ink, so pointer states leave it as it is.
    QTest::newRow("selected, hovered") << true << false << true << Theme::Ink;
    QTest::newRow("selected, pressed") << true << true << false << Theme::Ink;
}

void TestButtonStyles::chipsAndTabsFollowTheirState()
{
    QFETCH(bool, selected);
    QFETCH(bool, pressed);
    QFETCH(bool, hovering);
    QFETCH(Theme::Entry, tabText);
    QCOMPARE(ChipStyle::tabText(selected, pressed, hovering), tabText);
    // The underline and the chip's look below depend on selection alone, so their expected values
    // are worked out here and not listed as columns. Theme::Clear stands for the undrawn state.
    QCOMPARE(ChipStyle::tabUnderline(selected), selected ? Theme::Ink : Theme::Clear);
    QCOMPARE(ChipStyle::chipText(selected), selected ? Theme::Ink : Theme::InkSoft);
    QCOMPARE(ChipStyle::chipFill(selected), selected ? Theme::Selection : Theme::Clear);
    QCOMPARE(ChipStyle::fontWeight(selected), selected ? int(QFont::DemiBold) : int(QFont::Normal));
}

void TestButtonStyles::tabReadsItsCount()
{
    QCOMPARE(ChipStyle::tabAccessibleName(QStringLiteral("Missed"), QStringLiteral("12")),
             QStringLiteral("Missed, 12"));
    // An empty count drops the comma too, so a screen reader hears just the title.
    QCOMPARE(ChipStyle::tabAccessibleName(QStringLiteral("All"), QString()), QStringLiteral("All"));
}

OSTRANE_TEST_MAIN(TestButtonStyles)
#include "tst_ButtonStyles.moc"
