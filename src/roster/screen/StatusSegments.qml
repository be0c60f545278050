pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls as Controls
import Ostrane.Ui

// The own queue status as three segments: Available, On break, Logged out. It shows a status
// and reports a choice; the caller changes the status.
ContinuousRectangle {
    id: control

    property string status
    property bool allowBreaks: true

    signal chosen(string status)

    implicitWidth: segments.implicitWidth + 6
    implicitHeight: segments.implicitHeight + 6
    radius: height / 2
    color: Theme.controlFill
    Accessible.role: Accessible.PageTabList
    Accessible.name: "Queue status"

    Row {
        id: segments
        x: 3
        y: 3
        spacing: 2

        Repeater {
            model: [
                { value: "available", title: "Available" },
                { value: "onBreak", title: "On break" },
                { value: "loggedOut", title: "Logged out" }
            ]
            Row {
                id: place
                required property var modelData
                spacing: 3
                Rectangle {
                    visible: place.modelData.value === "loggedOut"
                    width: 1
                    height: 16
                    color: Theme.border
                    anchors.verticalCenter: parent.verticalCenter
                }
                Item {
                    visible: place.modelData.value === "loggedOut"
                    width: 0
                    height: 1
                }
                Controls.AbstractButton {
                    id: segment
                    readonly property bool selected: control.status === place.modelData.value
                    objectName: "status-" + place.modelData.value
                    enabled: place.modelData.value !== "onBreak" || control.allowBreaks
                    hoverEnabled: true
                    focusPolicy: Qt.TabFocus
                    implicitWidth: face.implicitWidth + 24
                    implicitHeight: 28
                    Accessible.name: place.modelData.title
                    Accessible.selected: selected
                    Controls.ToolTip.visible: hovered
                    Controls.ToolTip.delay: 700
                    Controls.ToolTip.text: enabled ? "Set yourself " + place.modelData.title.toLowerCase()
                                                   : "Breaks aren't turned on for you. Ask your administrator."
                    onClicked: {
                        if (!selected)
                            control.chosen(place.modelData.value)
                    }
                    background: ContinuousRectangle {
                        radius: height / 2
                        color: segment.selected ? Theme.raised : "transparent"
                        borderColor: segment.selected ? Theme.border : "transparent"
                    }
                    FocusRing {
                        anchors.fill: parent
                        z: 1
                        controlRadius: height / 2
                        shown: segment.visualFocus
                    }
                    contentItem: Item {
                        Row {
                            id: face
                            anchors.centerIn: parent
                            spacing: 7
                            opacity: segment.enabled ? 1 : 0.5
                            StatusDot {
                                anchors.verticalCenter: parent.verticalCenter
                                color: place.modelData.value === "available" ? Theme.green
                                     : place.modelData.value === "onBreak" ? Theme.amber : Theme.inkSoft
                            }
                            Text {
                                text: place.modelData.title
                                font: TypeScale.system(13, segment.selected ? Font.DemiBold : Font.Normal)
                                color: segment.selected ? Theme.ink : Theme.inkMuted
                                textFormat: Text.PlainText
                                anchors.verticalCenter: parent.verticalCenter
                            }
                        }
                    }
                }
            }
        }
    }
}
