pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Phone

// The account's recordings for a voicemail drop: choosing one gets it ready for the call,
// then its row offers "Drop", which leaves the call while the recording plays to the other
// party. A file without phone audio is shown dimmed and cannot be chosen.
ColumnLayout {
    id: root

    required property VoicemailDropState drop

    objectName: "dropPicker"
    spacing: 2

    Text {
        text: "Drop a voicemail"
        font: TypeScale.system(11)
        color: Theme.inkSecondary
        textFormat: Text.PlainText
        Layout.leftMargin: 14
        Layout.rightMargin: 14
        Layout.topMargin: 10
        Layout.bottomMargin: 2
    }
    Text {
        objectName: "dropNote"
        visible: root.drop.loaded ? root.drop.count === 0 : root.drop.failed
        text: root.drop.loaded ? "No recordings yet. Add one in Audio files." : "Recordings couldn't be loaded."
        font: TypeScale.system(12.5)
        color: Theme.inkSecondary
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        Layout.fillWidth: true
        Layout.margins: 14
    }
    Spinner {
        visible: !root.drop.loaded && !root.drop.failed
        running: visible
        Layout.alignment: Qt.AlignHCenter
        Layout.margins: 14
    }
    ListView {
        id: list
        objectName: "dropRecordings"
        visible: root.drop.loaded
        model: root.drop.recordings
        spacing: 1
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        implicitHeight: Math.min(contentHeight, 260)
        Layout.fillWidth: true
        Layout.preferredWidth: 288
        Layout.preferredHeight: implicitHeight
        Layout.leftMargin: 6
        Layout.rightMargin: 6
        ScrollBar.vertical: ScrollBar {
            policy: list.contentHeight > 260 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
        }

        delegate: ContinuousRectangle {
            id: row
            required property string fileId
            required property string name
            required property string trailing
            required property bool phoneAudio
            required property bool chosen
            required property bool preparing
            required property bool offersDrop

            width: ListView.view.width
            implicitHeight: Math.max(28, rowLine.implicitHeight)
            radius: 6
            color: chosen ? Theme.current.color(Theme.Accent, 0.14) : (hover.hovered && phoneAudio ? Theme.hover : "transparent")
            opacity: phoneAudio ? 1 : 0.5

            HoverHandler {
                id: hover
            }
            RowLayout {
                id: rowLine
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: row.offersDrop ? 3 : 8
                spacing: 8

                KitButton {
                    id: choose
                    objectName: "dropRecording-" + row.name
                    padding: 0
                    enabled: row.phoneAudio
                    tint: row.chosen ? Theme.accent : Theme.ink
                    Accessible.name: row.name
                    Accessible.selected: row.chosen
                    ToolTip.text: "Re-upload it in Audio files to drop it."
                    ToolTip.visible: !row.phoneAudio && hover.hovered
                    ToolTip.delay: 700
                    Layout.fillWidth: true
                    Layout.minimumHeight: 28
                    onClicked: root.drop.choose(row.fileId)
                    contentItem: RowLayout {
                        spacing: 8
                        Text {
                            text: row.name
                            font: TypeScale.system(13)
                            color: row.chosen ? Theme.accent : Theme.ink
                            textFormat: Text.PlainText
                            maximumLineCount: 1
                            elide: Text.ElideRight
                            Layout.fillWidth: true
                        }
                        Text {
                            objectName: "dropLength-" + row.name
                            visible: text !== ""
                            text: row.trailing
                            font: TypeScale.monospacedDigits(TypeScale.system(11))
                            color: row.chosen && row.phoneAudio ? Theme.accent : Theme.inkSecondary
                            textFormat: Text.PlainText
                        }
                    }
                }
                PillButton {
                    objectName: "dropAndLeave"
                    visible: row.offersDrop
                    kind: PillButtonStyle.Primary
                    compact: true
                    enabled: !row.preparing
                    Layout.minimumWidth: 56
                    text: row.preparing ? "" : "Drop"
                    Accessible.name: row.preparing ? "Getting it ready…" : "Drop & leave"
                    onClicked: root.drop.drop()

                    Spinner {
                        anchors.centerIn: parent
                        visible: row.preparing
                        running: visible
                        size: 10
                        color: Theme.current.color(PillButtonStyle.label(PillButtonStyle.Primary))
                    }
                }
            }
        }
    }
    Text {
        objectName: "dropProblem"
        visible: root.drop.problem !== ""
        text: root.drop.problem
        font: TypeScale.system(12)
        color: Theme.amber
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        Layout.fillWidth: true
        Layout.margins: 14
    }
    Item {
        implicitHeight: 6
    }
}
