pragma ComponentBehavior: Bound
import QtQuick
import Ostrane.Ui

// Placeholder rows while a list loads; reads "Loading" to accessibility.
Column {
    id: root

    property int rows: 3

    readonly property var firstLineWidths: [150, 120, 170]
    readonly property var secondLineWidths: [210, 160, 130]

    spacing: 0
    Accessible.role: Accessible.StaticText
    Accessible.name: "Loading"

    Repeater {
        model: Math.max(0, root.rows)
        Item {
            id: line
            required property int index
            width: root.width
            height: 50
            Accessible.ignored: true

            Row {
                anchors.left: parent.left
                anchors.leftMargin: 24
                anchors.verticalCenter: parent.verticalCenter
                spacing: 12
                Rectangle {
                    width: 14
                    height: 14
                    radius: 7
                    color: Theme.selection
                    anchors.verticalCenter: parent.verticalCenter
                }
                Column {
                    spacing: 6
                    anchors.verticalCenter: parent.verticalCenter
                    Rectangle {
                        width: root.firstLineWidths[line.index % 3]
                        height: 10
                        radius: 5
                        color: Theme.selection
                    }
                    Rectangle {
                        width: root.secondLineWidths[line.index % 3]
                        height: 8
                        radius: 4
                        color: Theme.selection
                    }
                }
            }
            Row {
                anchors.right: parent.right
                anchors.rightMargin: 24
                anchors.verticalCenter: parent.verticalCenter
                spacing: 12
                Rectangle { width: 34; height: 10; radius: 5; color: Theme.selection }
                Rectangle { width: 52; height: 10; radius: 5; color: Theme.selection }
            }
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.leftMargin: 24
                height: 1
                color: Theme.border
            }
        }
    }
}
