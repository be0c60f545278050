import QtQuick
import QtQuick.Templates as T
import Ostrane.Ui

// A switch-style toggle without a visible label (the row beside it names it); `text` is its
// accessibility name. Bind `checked` and set it in `onToggled`.
T.Switch {
    id: control

    implicitWidth: 38
    implicitHeight: 22
    padding: 0
    hoverEnabled: true
    opacity: WashRule.opacity(enabled)
    Accessible.name: text

    indicator: Rectangle {
        width: control.width
        height: control.height
        radius: height / 2
        color: control.checked ? Theme.accent : Theme.controlFill
        border.color: control.checked ? Theme.accent : Theme.border

        FocusRing {
            anchors.fill: parent
            controlRadius: parent.radius
            shown: control.visualFocus
        }
        Rectangle {
            width: parent.height - 4
            height: width
            radius: width / 2
            x: control.checked ? parent.width - width - 2 : 2
            y: 2
            color: "white"
            border.color: Theme.border
            Behavior on x {
                enabled: !control.Theme.reduceMotion
                NumberAnimation { duration: 120; easing.type: Easing.OutCubic }
            }
        }
    }
    contentItem: Item {}
}
