import QtQuick
import QtQuick.Controls as Controls
import Ostrane.Ui

// A circular button showing one symbol; `title` is its tooltip and accessibility name.
KitButton {
    id: control

    property string symbol
    property string title
    property real size: 28
    property int kind: PillButtonStyle.Secondary

    implicitWidth: size
    implicitHeight: size
    padding: 0
    radius: size / 2
    fill: Theme.current.color(PillButtonStyle.roundFill(kind), PillButtonStyle.fillOpacity(kind))
    tint: Theme.current.color(PillButtonStyle.tint(kind))
    Accessible.name: title
    Controls.ToolTip.text: title
    Controls.ToolTip.visible: hovered && title !== ""
    Controls.ToolTip.delay: 700

    contentItem: Symbol {
        name: control.symbol
        size: PillButtonStyle.symbolSize(control.size)
        color: Theme.current.color(PillButtonStyle.label(control.kind))
    }
}
