import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Templates as T
import Ostrane.Ui

// One icon of the side rail: a 40-point square on a rounded fill of the selection colour when
// selected, half of it while the pointer is over an unselected one. The whole square takes the
// click; the title is the tooltip and the accessible name.
T.Button {
    id: control

    required property string symbol
    required property string title
    required property bool selected

    implicitWidth: 40
    implicitHeight: 40
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    Accessible.name: title
    Controls.ToolTip.text: title
    Controls.ToolTip.visible: hovered
    Controls.ToolTip.delay: 700

    background: ContinuousRectangle {
        radius: 10
        color: control.selected ? Theme.selection
             : control.hovered ? Qt.rgba(Theme.selection.r, Theme.selection.g, Theme.selection.b, 0.5 * Theme.selection.a)
             : "transparent"

        FocusRing {
            anchors.fill: parent
            controlRadius: 10
            shown: control.visualFocus
        }
    }
    contentItem: Symbol {
        name: control.symbol
        size: 18
        color: control.selected ? Theme.ink : Theme.inkSoft
    }
}
