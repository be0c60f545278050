pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Coordinator
import Ostrane.Shell
import Ostrane.App


// The parked-calls popover's content: a row per parked call with its caller, slot, time since
// parking and parker, and "Pick up", which closes the popover and calls the slot.
Item {
    id: root

    required property ParkedCallsSource parked
    required property MacCallCoordinator coordinator

    signal close()

    objectName: "parkedList"
    implicitWidth: 340
    implicitHeight: column.implicitHeight + 32
    Accessible.role: Accessible.Grouping

    ParkedListModel {
        id: list
        parked: root.parked
        coordinator: root.coordinator
        onPickingUp: root.close()
    }

    ColumnLayout {
        id: column
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 8

        Text {
            text: "Parked"
            font: TypeScale.headlineFont
            color: Theme.ink
        }
        Text {
            objectName: "noneParked"
            visible: list.count === 0
            text: "No calls parked"
            font: TypeScale.detailFont
            color: Theme.inkSoft
        }
        ColumnLayout {
            spacing: 0
            Layout.fillWidth: true
            Repeater {
                model: list
                delegate: Item {
                    id: row
                    required property int index
                    required property string number
                    required property string name
                    required property string detail
                    required property string line
                    required property string pickUpLabel
                    required property bool last

                    implicitHeight: rowLayout.implicitHeight + 20
                    Layout.fillWidth: true

                    RowLayout {
                        id: rowLayout
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 12
                        ColumnLayout {
                            spacing: 2
                            Layout.fillWidth: true
                            Text {
                                text: row.name
                                font: TypeScale.weighted(TypeScale.bodyFont, Font.Medium)
                                color: Theme.ink
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                Layout.fillWidth: true
                            }
                            Text {
                                visible: row.detail !== ""
                                text: row.detail
                                font: TypeScale.monospacedDigits(TypeScale.detailFont)
                                color: Theme.inkSoft
                                textFormat: Text.PlainText
                            }
                            Text {
                                objectName: "parkedLine"
                                text: row.line
                                font: TypeScale.monospacedDigits(TypeScale.captionFont)
                                color: Theme.inkSoft
                                textFormat: Text.PlainText
                            }
                        }
                        PillButton {
                            objectName: "pickUp-" + row.number
                            text: "Pick up"
                            kind: PillButtonStyle.Secondary
                            compact: true
                            Accessible.name: row.pickUpLabel
                            Layout.leftMargin: 8
                            onClicked: list.pickUp(row.index)
                        }
                    }
                    Rectangle {
                        visible: !row.last
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        height: 1
                        color: Theme.border
                    }
                }
            }
        }
    }
}
