import QtQuick
import Ostrane.Ui

// A round symbol tile with a one-line caption under it, as the call screen's controls draw
// them. `on` inverts the tile (a muted call's Mute); `danger` paints it red and wins over `on`.
// The column is `size` + 22 wide; a longer caption stays on one line, centred, past its edges.
Item {
    id: root

    property string symbol
    property string title
    property bool on: false
    property bool danger: false
    property real size: 60

    implicitWidth: size + 22
    implicitHeight: column.implicitHeight

    Column {
        id: column
        width: parent.width
        spacing: 7

        Rectangle {
            objectName: "stageTile"
            anchors.horizontalCenter: parent.horizontalCenter
            width: root.size
            height: root.size
            radius: root.size / 2
            color: root.danger ? Theme.redWash : (root.on ? Theme.ink : Theme.fill)

            Symbol {
                objectName: "stageSymbol"
                anchors.centerIn: parent
                name: root.symbol
                size: 0.33 * root.size
                color: root.danger ? Theme.hangUpRed : (root.on ? Theme.canvas : Theme.ink)
            }
        }
        Text {
            objectName: "stageCaption"
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.title
            font: TypeScale.system(12.5)
            color: root.danger ? Theme.red : Theme.inkSoft
            textFormat: Text.PlainText
            wrapMode: Text.NoWrap
        }
    }
}
