import QtQuick
import Ostrane.Ui

// The fill of a kit button with the wash of its tint laid over it on hover and press.
Item {
    id: root

    property color fill
    property color tint
    property real radius
    property color borderColor: "transparent"
    property bool pressed
    property bool hovering

    readonly property real wash: WashRule.amount(enabled, pressed, hovering)

    Rectangle {
        anchors.fill: parent
        radius: root.radius
        color: root.fill
    }
    Rectangle {
        anchors.fill: parent
        radius: root.radius
        color: root.tint
        opacity: root.wash
        Behavior on opacity {
            NumberAnimation { duration: WashRule.animationMs; easing.type: Easing.OutCubic }
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: root.radius
        color: "transparent"
        border.color: root.borderColor
        border.width: 1
        visible: root.borderColor.a > 0
    }
}
