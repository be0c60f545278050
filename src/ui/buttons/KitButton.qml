import QtQuick
import QtQuick.Templates as T
import Ostrane.Ui

// What every washed kit button shares: the wash, the shrink while pressed and the dimmed
// disabled look.
T.Button {
    id: control

    property color fill: "transparent"
    property color tint: MacStyle.ink
    property real radius: 8
    property color borderColor: "transparent"

    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    opacity: WashRule.opacity(enabled)
    scale: WashRule.scale(enabled, pressed)
    Behavior on scale {
        NumberAnimation { duration: WashRule.animationMs; easing.type: Easing.OutCubic }
    }

    background: Washed {
        fill: control.fill
        tint: control.tint
        radius: control.radius
        borderColor: control.borderColor
        pressed: control.pressed
        hovering: control.hovered
    }
}
