pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Phone

// A room on the call screen once its details were read: its name, size and time, and its
// members.
ColumnLayout {
    id: block

    required property CallScreenState screen
    required property CallControlsState controls
    // The call bar's reading of the call (CallDockState.bar).
    required property var reading
    required property bool compact
    // The least point size the status gives way to.
    required property int smallestStatus

    objectName: "conferenceBlock"
    spacing: 0

    RowLayout {
        spacing: 14
        Layout.fillWidth: true
        ContinuousRectangle {
            implicitWidth: 48
            implicitHeight: 48
            radius: 15
            color: Theme.fill
            Accessible.ignored: true
            Symbol {
                anchors.centerIn: parent
                name: "person.2"
                size: 20
                color: Theme.inkSoft
            }
        }
        ColumnLayout {
            spacing: 2
            Layout.fillWidth: true
            // The room's name gives way to the status only past 160 points.
            Layout.minimumWidth: Math.min(implicitWidth, 160)
            Text {
                objectName: "callName"
                text: block.reading.title
                font: TypeScale.tracked(TypeScale.system(block.compact ? 21 : 26, Font.DemiBold), -0.5)
                color: Theme.ink
                textFormat: Text.PlainText
                maximumLineCount: 1
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Text {
                objectName: "memberCount"
                text: block.screen.memberCount
                font: TypeScale.system(13)
                color: Theme.inkSecondary
                textFormat: Text.PlainText
            }
        }
        // Long words (a consultation's) set the status smaller rather than widen
        // the block.
        Text {
            objectName: "callStatus"
            text: block.reading.status
            font: TypeScale.monospacedDigits(TypeScale.system(block.compact ? 26 : 34, Font.Light))
            fontSizeMode: Text.HorizontalFit
            minimumPointSize: block.smallestStatus
            color: Theme.ink
            textFormat: Text.PlainText
            maximumLineCount: 1
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignRight
            Accessible.name: block.reading.spoken
            Layout.leftMargin: 8
            Layout.fillWidth: true
            Layout.maximumWidth: implicitWidth
        }
    }
    SectionLabel {
        title: "In the call"
        Layout.topMargin: 22
        Layout.bottomMargin: 2
    }
    ColumnLayout {
        objectName: "participants"
        spacing: 0
        Layout.fillWidth: true
        Accessible.role: Accessible.List
        Repeater {
            model: block.screen.showsRoom ? block.controls.participants : null
            delegate: ParticipantRow {
                controls: block.controls
                Layout.fillWidth: true
                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 1
                    color: Theme.line
                }
            }
        }
    }
}
