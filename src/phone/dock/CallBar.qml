import QtQuick
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Phone

// The call the coordinator shows, at the foot of the dock: the caller or room with the status
// line, and the call's controls: Mute, Hold, Keypad, Audio devices, Open the call and End
// call while it lasts; Call again and Close once it has ended. `reading` is CallDockState.bar.
DockRow {
    id: root

    required property var reading
    required property CallDockState dock

    // The keypad and audio-devices popovers are open; the keys sent stay while the bar lives.
    property bool keypadShown: false
    property bool devicesShown: false

    objectName: "callBar"

    KeypadState {
        id: keys
        coordinator: root.dock.coordinator
        callId: root.reading.id
    }

    RowLayout {
        width: parent.width
        spacing: 12

        Avatar {
            visible: root.reading.members.length === 0
            name: root.reading.title
            size: 32
        }
        MemberStack {
            visible: root.reading.members.length > 0
            names: root.reading.members
        }
        ColumnLayout {
            spacing: 2
            Layout.minimumWidth: 96
            Layout.fillWidth: true

            Text {
                objectName: "callName"
                text: root.reading.title
                font: TypeScale.bodyStrongFont
                color: Theme.ink
                textFormat: Text.PlainText
                maximumLineCount: 1
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            RowLayout {
                spacing: 6
                Layout.fillWidth: true

                Text {
                    objectName: "callDetail"
                    visible: text !== ""
                    text: root.reading.detail
                    font: TypeScale.monospacedDigits(TypeScale.detailFont)
                    color: Theme.inkSoft
                    textFormat: Text.PlainText
                    maximumLineCount: 1
                }
                Text {
                    objectName: "callStatus"
                    visible: text !== ""
                    text: root.reading.status
                    font: TypeScale.monospacedDigits(TypeScale.detailFont)
                    color: root.reading.warning ? Theme.amber : Theme.inkSoft
                    textFormat: Text.PlainText
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    Accessible.name: root.reading.spoken
                    Layout.fillWidth: true
                }
            }
            Text {
                objectName: "callServiceStatus"
                visible: text !== ""
                text: root.reading.serviceStatus
                font: TypeScale.captionFont
                color: Theme.inkSoft
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Text {
                objectName: "recordingSaid"
                visible: text !== ""
                text: root.reading.recordingSaid
                font: TypeScale.captionFont
                color: Theme.inkSoft
                textFormat: Text.PlainText
                Layout.fillWidth: true
            }
        }
        Item {
            Layout.minimumWidth: 8
        }

        // The controls of a call that lasts.
        RowLayout {
            visible: !root.reading.finished
            spacing: 8

            RoundIconButton {
                objectName: "mute"
                symbol: root.reading.muted ? "mic.slash.fill" : "mic.fill"
                title: root.reading.muted ? "Unmute" : "Mute"
                size: 32
                kind: root.reading.muted ? PillButtonStyle.Primary : PillButtonStyle.Secondary
                enabled: root.reading.canMute
                onClicked: root.dock.toggleMute(root.reading.id)
            }
            RoundIconButton {
                objectName: "hold"
                visible: root.reading.showsHold
                symbol: "pause.fill"
                title: root.reading.holdTitle
                size: 32
                enabled: root.reading.canHold
                onClicked: root.dock.hold(root.reading.id)
            }
            RoundIconButton {
                id: keypadButton
                objectName: "keypad"
                visible: root.reading.showsKeypad
                symbol: "circle.grid.3x3"
                title: "Keypad"
                size: 32
                enabled: root.reading.canMute
                onClicked: root.keypadShown = !root.keypadShown

                KeypadPopover {
                    anchor: keypadButton
                    shown: root.keypadShown
                    keypad: keys
                    onClosed: root.keypadShown = false
                }
            }
            RoundIconButton {
                id: devicesButton
                objectName: "audioDevices"
                visible: root.reading.showsAudioDevices
                symbol: "speaker.wave.2"
                title: "Audio devices"
                size: 32
                onClicked: root.devicesShown = !root.devicesShown

                DevicesPopover {
                    anchor: devicesButton
                    shown: root.devicesShown
                    coordinator: root.dock.coordinator
                    onClosed: root.devicesShown = false
                }
            }
            RoundIconButton {
                objectName: "openCall"
                symbol: "arrow.up.left.and.arrow.down.right"
                title: "Open the call"
                size: 32
                onClicked: root.dock.openCall()
            }
            PillButton {
                objectName: "hangUp"
                text: "End call"
                symbol: "phone.down.fill"
                kind: PillButtonStyle.Danger
                compact: true
                Layout.fillWidth: false
                onClicked: if (root.dock.hangUp(root.reading.id)) confirm.open()
            }
        }

        // The controls of an ended call.
        RowLayout {
            visible: root.reading.finished
            spacing: 8

            PillButton {
                objectName: "callAgain"
                visible: root.reading.callAgain
                text: "Call again"
                compact: true
                onClicked: root.dock.callAgain(root.reading.id)
            }
            RoundIconButton {
                objectName: "closeCall"
                symbol: "xmark"
                title: "Close"
                size: 30
                onClicked: root.dock.dismiss(root.reading.id)
            }
        }
    }

    EndForEveryone {
        id: confirm
        onConfirmed: root.dock.endCall(root.reading.id)
    }
}
