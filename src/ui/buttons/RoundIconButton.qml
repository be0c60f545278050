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
    fill: MacStyle.color(PillButtonStyle.roundFill(kind), PillButtonStyle.fillOpacity(kind))
    tint: MacStyle.color(PillButtonStyle.tint(kind))
    Accessible.name: title
    Controls.ToolTip.text: title
    Controls.ToolTip.visible: hovered && title !== ""
    Controls.ToolTip.delay: 700

    contentItem: Symbol {
        name: control.symbol
        size: PillButtonStyle.symbolSize(control.size)
        color: MacStyle.color(PillButtonStyle.label(control.kind))
    }
}
