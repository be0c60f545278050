pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Foundation
import Ostrane.Contacts
import Ostrane.People
import Ostrane.Shell
import Ostrane.Playback
import Ostrane.Calls


// One call in full: who and when, call back, copy, block, its recording and voicemail played
// here, its notes, what happened and its details. Made anew for every call shown.
Controls.ScrollView {
    id: pane

    required property CallsScreenState screen
    required property QuorvelSession session
    required property MacShell shell
    required property MacToasts toasts
    /// The account's shared contacts: the caller's section shows with them.
    required property ContactsStore contacts
    /// The pane stands in the narrow window's sheet, which goes before a transcript opens.
    property bool inSheet: false

    signal close()

    objectName: "callDetail"
    contentWidth: availableWidth
    clip: true

    CallDetailState {
        id: detail
        screen: pane.screen
    }
    VoicemailPlayer {
        id: player
    }
    Component.onDestruction: player.stop()
    Connections {
        target: pane.shell
        function onShowsCallHistoryChanged() {
            if (!pane.shell.showsCallHistory)
                player.stop();
        }
    }
    Shortcut {
        sequence: "Escape"
        onActivated: pane.close()
    }

    ColumnLayout {
        width: pane.availableWidth - 44
        x: 22
        spacing: 0

        Item { Layout.preferredHeight: 18 }

        RowLayout {
            spacing: 12
            Layout.fillWidth: true
            Avatar {
                name: detail.title
                size: 40
                Layout.preferredWidth: 40
                Layout.preferredHeight: 40
                Layout.alignment: Qt.AlignTop
            }
            ColumnLayout {
                spacing: 2
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                Text {
                    text: detail.title
                    font: TypeScale.tracked(TypeScale.system(17, Font.DemiBold), -0.25)
                    color: Theme.ink
                    textFormat: Text.PlainText
                    maximumLineCount: 2
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
                Text {
                    visible: detail.numberLine !== ""
                    text: detail.numberLine
                    font: TypeScale.monospacedDigits(TypeScale.system(12.5))
                    color: Theme.inkSoft
                    textFormat: Text.PlainText
                }
            }
            RoundIconButton {
                objectName: "closeDetail"
                symbol: "xmark"
                title: "Close"
                size: 26
                Layout.alignment: Qt.AlignTop
                onClicked: pane.close()
            }
        }

        RowLayout {
            visible: detail.callableNumber !== ""
            spacing: 8
            Layout.topMargin: 14
            PillButton {
                objectName: "callBack"
                text: "Call back"
                symbol: "phone.fill"
                kind: PillButtonStyle.Positive
                compact: true
                onClicked: { pane.close(); detail.callBack() }
            }
            PillButton {
                objectName: "copyNumber"
                text: "Copy number"
                compact: true
                onClicked: detail.copyNumber()
            }
            PillButton {
                objectName: "blockCaller"
                text: "Block…"
                compact: true
                Accessible.name: "Block this caller"
                onClicked: detail.block()
            }
        }

        DetailBlock {
            Text {
                objectName: "detailHeadline"
                text: detail.headline
                font: TypeScale.system(13.5, Font.DemiBold)
                color: detail.missed ? Theme.red : Theme.ink
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Text {
                text: detail.when
                font: TypeScale.system(12.5)
                color: Theme.inkSoft
                textFormat: Text.PlainText
            }
            Row {
                visible: detail.poorConnections !== ""
                spacing: 4
                topPadding: 2
                Symbol { name: "cellularbars"; size: 12.5; color: Theme.amber }
                Text {
                    text: detail.poorConnections
                    font: TypeScale.system(12.5)
                    color: Theme.amber
                    textFormat: Text.PlainText
                }
            }
        }

        DetailBlock {
            objectName: "callerSection"
            visible: !detail.hidesNumber && detail.callableNumber !== "" && pane.contacts !== null
            CallerContactSection {
                contacts: pane.contacts
                session: pane.session
                toasts: pane.toasts
                shell: pane.shell
                number: detail.callableNumber
                callerID: detail.callerID
                Layout.fillWidth: true
                onOpened: pane.close()
            }
        }

        DetailBlock {
            visible: detail.hidesNumber
            Text {
                text: "This caller hid their number, so it can’t be named or called back."
                font: TypeScale.system(12.5)
                color: Theme.inkSoft
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }

        DetailBlock {
            visible: detail.hasRecording
            gap: 8
            SectionLabel { title: "Recording" }
            PlaybackRow {
                player: player
                key: "recording-" + detail.callId
                identifier: "playRecording"
                Layout.fillWidth: true
                onPlay: player.playItem(key, detail.callId, "", "", pane.session, pane.toasts)
            }
        }

        DetailBlock {
            visible: detail.showsTranscript
            gap: 8
            TranscriptCardView {
                card: TranscriptCard {
                    callId: detail.callId
                    screen: pane.screen
                }
                Layout.fillWidth: true
                // The pane may stay under the page (the wide layout): its recording stops first.
                onOpen: {
                    player.stop();
                    pane.screen.openTranscript(pane.inSheet);
                }
            }
        }

        DetailBlock {
            visible: detail.voicemail === 1
            gap: 8
            SectionLabel { title: detail.voicemailTitle }
            PlaybackRow {
                player: player
                key: "voicemail-" + detail.voicemailMessageId
                identifier: "playMessage"
                Layout.fillWidth: true
                onPlay: player.playItem(key, "", detail.voicemailBoxId, detail.voicemailMessageId, pane.session, pane.toasts)
            }
        }

        DetailBlock {
            visible: detail.voicemail === 2
            RowLayout {
                Layout.fillWidth: true
                Text {
                    text: detail.voicemailTitle
                    font: TypeScale.system(13.5)
                    color: Theme.ink
                    Layout.fillWidth: true
                }
                PillButton {
                    text: "Listen in Voicemail"
                    compact: true
                    onClicked: { pane.close(); pane.shell.section = "Voicemail" }
                }
            }
        }

        DetailBlock {
            visible: detail.showsNotes
            CallNotesView {
                section: CallNotesSection {
                    callId: detail.callId
                    session: pane.session
                    zone: pane.screen.zone
                }
                Layout.fillWidth: true
            }
        }

        DetailBlock {
            visible: timelineRows.count > 0
            SectionLabel { title: "What happened"; bottomPadding: 4 }
            Repeater {
                id: timelineRows
                model: detail.timeline
                RowLayout {
                    id: step
                    required property string label
                    required property string before
                    required property string strong
                    required property string after
                    required property string mark
                    required property string phaseWords
                    spacing: 10
                    Layout.fillWidth: true
                    Layout.topMargin: 2
                    Layout.bottomMargin: 2
                    Text {
                        text: step.label
                        font: TypeScale.monospacedDigits(TypeScale.system(11.5))
                        color: Theme.inkFaint
                        horizontalAlignment: Text.AlignRight
                        Layout.preferredWidth: 58
                        Layout.alignment: Qt.AlignTop
                    }
                    Rectangle {
                        width: 7
                        height: 7
                        radius: 3.5
                        Layout.alignment: Qt.AlignTop
                        Layout.topMargin: 5
                        color: step.mark === "ring" ? Theme.accent : step.mark === "acted" ? Theme.greenBright
                             : step.mark === "warn" ? Theme.amber : step.mark === "ended" ? Theme.redFill
                             : Theme.current.color(Theme.InkFaint, 0.6)
                    }
                    ColumnLayout {
                        spacing: 1
                        Layout.fillWidth: true
                        Row {
                            Text { text: step.before; font: TypeScale.system(12.5); color: Theme.ink; textFormat: Text.PlainText }
                            Text { text: step.strong; font: TypeScale.system(12.5, Font.DemiBold); color: Theme.ink; textFormat: Text.PlainText }
                            Text { text: step.after; font: TypeScale.system(12.5); color: Theme.ink; textFormat: Text.PlainText }
                        }
                        Text {
                            visible: step.phaseWords !== ""
                            text: step.phaseWords
                            font: TypeScale.system(11.5)
                            color: Theme.inkSoft
                            textFormat: Text.PlainText
                        }
                    }
                }
            }
        }

        DetailBlock {
            SectionLabel { title: "Call details"; bottomPadding: 4 }
            Repeater {
                model: detail.details
                RowLayout {
                    id: fact
                    required property string label
                    required property string before
                    spacing: 12
                    Layout.fillWidth: true
                    Layout.topMargin: 2
                    Layout.bottomMargin: 2
                    Text {
                        text: fact.label
                        font: TypeScale.system(12.5)
                        color: Theme.inkSoft
                        Layout.preferredWidth: 82
                        Layout.alignment: Qt.AlignTop
                    }
                    TextEdit {
                        text: fact.before
                        readOnly: true
                        selectByMouse: true
                        wrapMode: Text.Wrap
                        font: TypeScale.monospacedDigits(TypeScale.system(12.5))
                        color: Theme.ink
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                    }
                }
            }
        }

        Item { Layout.preferredHeight: 22 }
    }
}
