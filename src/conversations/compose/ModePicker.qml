pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls as Controls
import Ostrane.Ui

// The composer's "Write" picker: two segments, Reply and Note. It shows the mode and reports a
// choice; the caller changes the mode.
ContinuousRectangle {
    id: control

    property bool writingNote

    signal chosen(bool writingNote)

    implicitWidth: 180
    implicitHeight: 30
    radius: height / 2
    color: Theme.controlFill
    Accessible.role: Accessible.PageTabList
    Accessible.name: "Write"

    Row {
        x: 3
        y: 3
        spacing: 2

        Repeater {
            model: [
                { note: false, title: "Reply", name: "replyMode" },
                { note: true, title: "Note", name: "noteMode" }
            ]
            Controls.AbstractButton {
                id: segment
                required property var modelData
                readonly property bool selected: control.writingNote === segment.modelData.note
                objectName: segment.modelData.name
                focusPolicy: Qt.StrongFocus
                implicitWidth: (control.width - 6 - 2) / 2
                implicitHeight: control.height - 6
                Accessible.role: Accessible.PageTab
                Accessible.name: segment.modelData.title
                Accessible.selected: selected
                onClicked: {
                    if (!selected)
                        control.chosen(segment.modelData.note)
                }
                background: ContinuousRectangle {
                    radius: height / 2
                    color: segment.selected ? Theme.raised : "transparent"
                    borderColor: segment.selected ? Theme.border : "transparent"
                }
                contentItem: Text {
                    text: segment.modelData.title
                    font: TypeScale.system(13, segment.selected ? Font.DemiBold : Font.Normal)
                    color: segment.selected ? Theme.ink : Theme.inkMuted
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                FocusRing {
                    anchors.fill: parent
                    controlRadius: height / 2
                    shown: segment.visualFocus
                }
            }
        }
    }
}
