import QtQuick
import QtQuick.Layouts
import Ostrane.Ui

// A settings row: title, an optional second line that wraps, and a control at its end. Rows
// that are not the last of their group draw a divider in line with the text.
Item {
    id: root

    property string title
    property string line
    property color lineColor: Theme.inkSoft
    property bool last: false
    default property alias control: controlRow.data

    implicitWidth: layout.implicitWidth + 32
    implicitHeight: layout.implicitHeight + 24

    RowLayout {
        id: layout
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12

        ColumnLayout {
            spacing: 2
            Layout.fillWidth: true

            Text {
                text: root.title
                font: TypeScale.weighted(TypeScale.bodyFont, Font.Medium)
                color: Theme.ink
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Text {
                visible: root.line !== ""
                text: root.line
                font: TypeScale.detailFont
                color: root.lineColor
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
        Item {
            Layout.preferredWidth: 12
        }
        Row {
            id: controlRow
            spacing: 8
            Layout.alignment: Qt.AlignVCenter
        }
    }

    Rectangle {
        visible: !root.last
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 16
        height: 1
        color: Theme.border
    }
}
