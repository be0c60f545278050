pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.People

// "Recent calls" at the foot of a contact's or a coworker's pane: up to five calls and texts
// with their day, and "See all in Calls". `recent` holds whose they are and loads them.
ColumnLayout {
    id: section

    required property RecentCallsState recent

    objectName: "recentCalls"
    spacing: 8
    Component.onCompleted: recent.appear()

    RowLayout {
        Layout.fillWidth: true
        Text {
            text: "Recent calls"
            font: TypeScale.headlineFont
            color: Theme.ink
            textFormat: Text.PlainText
        }
        Item {
            Layout.fillWidth: true
        }
        LinkButton {
            objectName: "seeAllCalls"
            text: "See all in Calls"
            onClicked: section.recent.seeAll()
        }
    }

    ContinuousRectangle {
        radius: 10
        color: Theme.card
        borderColor: Theme.border
        Layout.fillWidth: true
        implicitHeight: rows.implicitHeight
        ColumnLayout {
            id: rows
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 0
            Text {
                objectName: "recentCallsNote"
                visible: text !== ""
                text: section.recent.note
                padding: 16
                font: TypeScale.bodyFont
                color: Theme.inkSoft
                textFormat: Text.PlainText
                Layout.fillWidth: true
            }
            Repeater {
                model: section.recent
                delegate: Item {
                    id: item
                    required property int index
                    required property string title
                    required property string day
                    objectName: "recentCall"
                    Layout.fillWidth: true
                    implicitHeight: line.implicitHeight + 20
                    RowLayout {
                        id: line
                        anchors.fill: parent
                        anchors.leftMargin: 16
                        anchors.rightMargin: 16
                        spacing: 8
                        Text {
                            text: item.title
                            font: TypeScale.bodyFont
                            color: Theme.ink
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                        }
                        Text {
                            text: item.day
                            font: TypeScale.monospacedDigits(TypeScale.bodyFont)
                            color: Theme.inkSoft
                            textFormat: Text.PlainText
                            Layout.leftMargin: 6
                        }
                    }
                    Rectangle {
                        visible: item.index < section.recent.count - 1
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        anchors.leftMargin: 16
                        height: 1
                        color: Theme.border
                    }
                }
            }
        }
    }
}
