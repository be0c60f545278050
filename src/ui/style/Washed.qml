import QtQuick
import Ostrane.Ui

// The fill of a kit button with the wash of its tint laid over it on hover and press. Its
// outline is the button's shape: KitButton takes it as its hit area.
ContinuousRectangle {
    id: root

    property color fill
    property color tint
    property bool pressed
    property bool hovering

    color: fill
    washColor: tint
    wash: WashRule.amount(enabled, pressed, hovering)

    Behavior on wash {
        enabled: !root.Theme.reduceMotion
        NumberAnimation { duration: WashRule.animationMs; easing.type: Easing.OutCubic }
    }
}
