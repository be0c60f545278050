import QtQuick
import Ostrane.Ui

// A centred note standing in for an empty list or an error, with an optional action under it.
// `identifier` names the explanatory line for accessibility and tests.
Item {
    id: root

    property string symbol
    property string title
    property string line
    property bool danger: false
    property string identifier
    default property alias action: actionRow.data

    implicitWidth: column.implicitWidth + 60
    implicitHeight: column.implicitHeight + 72
    Accessible.role: Accessible.Grouping
    Accessible.name: title

    Column {
        id: column
        anchors.centerIn: parent
        width: Math.max(0, parent.width - 60)
        spacing: 4

        Item {
            width: 40
            height: 46
            anchors.horizontalCenter: parent.horizontalCenter
            Rectangle {
                width: 40
                height: 40
                radius: 20
                color: root.danger ? Theme.redWash : Theme.selection
                Symbol {
                    anchors.centerIn: parent
                    name: root.symbol
                    size: 16
                    color: root.danger ? Theme.red : Theme.inkSoft
                }
            }
        }
        Text {
            text: root.title
            font: TypeScale.headlineFont
            color: Theme.ink
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
        }
        Text {
            objectName: root.identifier
            text: root.line
            font: TypeScale.detailFont
            color: Theme.inkSoft
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            width: Math.min(implicitWidth, column.width)
            anchors.horizontalCenter: parent.horizontalCenter
        }
        Item {
            visible: actionRow.children.length > 0
            width: actionRow.implicitWidth
            height: actionRow.implicitHeight + 8
            anchors.horizontalCenter: parent.horizontalCenter
            Row {
                id: actionRow
                y: 8
                spacing: 8
            }
        }
    }
}
