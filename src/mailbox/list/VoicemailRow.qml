pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Playback
import Ostrane.Mailbox

// One message of the Voicemail screen: play button, caller, time and length (or, while it is
// the player's, its waveform and position), preview, and the action buttons; the context menu
// adds calling back, blocking and naming the caller. What it shows comes from the roles; its
// actions go to the screen's state.
Item {
    id: row

    required property VoicemailScreenState screen
    required property string messageId
    required property string callerName
    required property bool isNew
    required property string place
    required property string detailLine
    required property string preview
    required property string number
    required property string savedContactId
    required property bool last

    readonly property VoicemailPlayer player: screen.player
    readonly property bool current: player.playingID === messageId
    readonly property bool loading: player.loadingID === messageId
    readonly property bool playing: current && player.playing

    objectName: "voicemailRow"
    implicitHeight: content.implicitHeight + 24
    Accessible.role: Accessible.ListItem
    Accessible.name: callerName

    Rectangle {
        anchors.fill: parent
        color: hover.hovered ? Theme.hover : "transparent"
    }
    HoverHandler { id: hover }
    TapHandler {
        acceptedButtons: Qt.RightButton
        // The context menu is made as it opens and goes once it closes: a long list keeps no
        // menus.
        onTapped: eventPoint => (Qt.createComponent("VoicemailRowMenu.qml").createObject(row, {
                row: row
            }) as Controls.Menu).popup(eventPoint.position.x, eventPoint.position.y)
    }

    RowLayout {
        id: content
        anchors { left: parent.left; right: parent.right; top: parent.top; leftMargin: 16; rightMargin: 16; topMargin: 12 }
        spacing: 12

        RoundIconButton {
            objectName: "play"
            size: 36
            symbol: row.loading ? "hourglass" : row.playing ? "pause.fill" : "play.fill"
            title: row.playing ? "Pause" : "Play"
            kind: row.isNew ? PillButtonStyle.Soft : PillButtonStyle.Secondary
            onClicked: row.screen.play(row.messageId)
            Layout.alignment: Qt.AlignTop
        }

        ColumnLayout {
            spacing: 3
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            Layout.alignment: Qt.AlignTop

            Row {
                id: callerLine
                spacing: 8
                Layout.fillWidth: true
                Text {
                    objectName: "caller"
                    width: Math.min(implicitWidth, Math.max(40, callerLine.width - 140))
                    text: row.callerName
                    font: TypeScale.weighted(TypeScale.bodyFont, row.isNew ? Font.DemiBold : Font.Medium)
                    color: Theme.ink
                    textFormat: Text.PlainText
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    anchors.verticalCenter: parent.verticalCenter
                }
                Text {
                    objectName: "newTag"
                    visible: row.isNew
                    text: "New"
                    font: TypeScale.system(11, Font.DemiBold)
                    color: Theme.accent
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                }
                Text {
                    visible: row.place !== ""
                    text: row.place
                    font: TypeScale.system(11, Font.DemiBold)
                    color: Theme.inkSoft
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            Text {
                objectName: "messageTime"
                visible: !row.current
                text: row.detailLine
                font: TypeScale.monospacedDigits(TypeScale.detailFont)
                color: Theme.inkSoft
                textFormat: Text.PlainText
                maximumLineCount: 1
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            // The player's waveform and place, made for the message it holds alone.
            BoundLoader {
                active: row.current
                visible: active
                fill: true
                Layout.fillWidth: true
                sourceComponent: RowLayout {
                    spacing: 8
                    WaveformView {
                        peaks: row.player.peaks
                        progress: row.player.duration > 0 ? row.player.position / row.player.duration : 0
                        onSeek: fraction => row.player.seek(fraction)
                        Layout.fillWidth: true
                        Layout.preferredHeight: 24
                    }
                    Text {
                        objectName: "position"
                        text: row.player.positionText
                        font: TypeScale.monospacedDigits(TypeScale.detailFont)
                        color: Theme.inkSoft
                        textFormat: Text.PlainText
                    }
                }
            }
            Text {
                objectName: "preview"
                visible: row.preview !== ""
                text: row.preview
                font: TypeScale.detailFont
                color: Theme.inkSoft
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
        }

        Row {
            spacing: 6
            topPadding: 3
            opacity: hover.hovered ? 1 : 0.6
            Layout.alignment: Qt.AlignTop
            RoundIconButton {
                objectName: "callBack"
                visible: row.number !== ""
                size: 30
                symbol: "phone.fill"
                title: "Call back"
                kind: PillButtonStyle.Positive
                onClicked: row.screen.callBack(row.messageId)
            }
            RoundIconButton {
                objectName: "markHeard"
                size: 30
                symbol: row.isNew ? "checkmark.circle" : "circle.fill"
                title: row.isNew ? "Mark as heard" : "Mark as new"
                kind: PillButtonStyle.Secondary
                onClicked: row.screen.mark(row.messageId)
            }
            RoundIconButton {
                objectName: "deleteMessage"
                size: 30
                symbol: "trash"
                title: "Delete"
                kind: PillButtonStyle.DangerSoft
                onClicked: row.screen.deleteMessage(row.messageId)
            }
        }
    }

    Rectangle {
        visible: !row.last
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; leftMargin: 64 }
        height: 1
        color: Theme.border
    }
}
