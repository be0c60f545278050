import QtQuick
import QtQuick.Controls as Controls
import Ostrane.Ui
import Ostrane.Phone

// One control of the call screen: a plain button whose label is a stage tile with its title
// under it (StageLabel), drawn at 0.45 while disabled. The title is also its tooltip and
// accessibility name. Without its title (`labelled` false, the call bar's compact form) it is a
// round icon button: `on` fills it, `danger` paints it red.
Item {
    id: root

    // The accessibility identifier of the button.
    property string identifier
    property string symbol
    property string title
    property bool on: false
    property bool danger: false
    property bool labelled: true
    property real size: 60
    // The button itself, for a popover's anchor.
    readonly property Item button: labelled ? tile : round

    signal clicked()

    implicitWidth: button.implicitWidth
    implicitHeight: button.implicitHeight

    KitButton {
        id: tile

        readonly property string title: root.title

        visible: root.labelled
        objectName: root.labelled ? root.identifier : ""
        padding: 0
        radius: 10
        tint: "transparent"
        // A plain button, not a kit one: pressed, it keeps its size and only its tile dims.
        scale: 1
        implicitWidth: label.implicitWidth
        implicitHeight: label.implicitHeight
        Accessible.name: root.title
        Controls.ToolTip.text: root.title
        Controls.ToolTip.visible: hovered && root.title !== ""
        Controls.ToolTip.delay: 700
        onClicked: root.clicked()

        contentItem: StageLabel {
            id: label
            symbol: root.symbol
            title: root.title
            on: root.on
            danger: root.danger
            size: root.size
            opacity: tile.pressed ? 0.7 : 1
        }
    }
    RoundIconButton {
        id: round
        visible: !root.labelled
        objectName: root.labelled ? "" : root.identifier
        symbol: root.symbol
        title: root.title
        size: root.size
        kind: root.danger ? PillButtonStyle.DangerSoft : (root.on ? PillButtonStyle.Primary : PillButtonStyle.Secondary)
        onClicked: root.clicked()
    }
}
