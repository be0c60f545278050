import QtQuick
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Messaging
import Ostrane.Conversations

// A new text to a customer's number, from a chosen company number. Closes after a send; a
// failed send stays with its reason, and Send again repeats it under the same key.
ModalFrame {
    id: sheet

    required property MessagingStore store

    signal closed()

    objectName: "newMessageSheet"
    title: "New message"
    width: 480
    implicitWidth: 480
    onClose: sheet.closed()

    NewMessageState {
        id: draft
        store: sheet.store
        onSent: sheet.closed()
    }

    ColumnLayout {
        spacing: 12
        Layout.fillWidth: true

        InputCapsule {
            symbol: "phone"
            height: 36
            Layout.fillWidth: true
            Layout.preferredHeight: 36
            PlainTextField {
                id: toField
                objectName: "toField"
                placeholderText: "To: (480) 555-0123"
                Accessible.name: "To"
                font: TypeScale.monospacedDigits(TypeScale.controlFont)
                focus: true
                text: draft.to
                onTextEdited: draft.to = toField.text
                // Once the presenter has placed the sheet: it gives the sheet the keyboard
                // after the sheet is made.
                Timer {
                    running: true
                    interval: 0
                    onTriggered: toField.forceActiveFocus()
                }
            }
        }
        PopUpButton {
            objectName: "fromPicker"
            visible: draft.showsFromPicker
            name: "From"
            choices: draft.fromChoices
            selection: draft.fromSelection
            onChosen: value => draft.chooseFrom(value)
        }
        TextBox {
            identifier: "newMessageField"
            label: "Message"
            placeholder: "Write a message…"
            color: Theme.current.color(Theme.Field, 0.4)
            radius: 14
            minimumHeight: 96
            maximumHeight: 200
            text: draft.text
            onEdited: text => draft.text = text
            onSendAsked: draft.send()
            Layout.fillWidth: true
        }
        Text {
            objectName: "newMessageError"
            visible: draft.error !== ""
            text: draft.error
            font: TypeScale.detailFont
            color: Theme.danger
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }

    footer: [
        PillButton {
            text: "Cancel"
            enabled: !draft.sending
            onClicked: sheet.closed()
        },
        PillButton {
            objectName: "sendNewMessage"
            text: draft.sending ? "Sending…" : "Send"
            kind: PillButtonStyle.Primary
            enabled: draft.canSend
            onClicked: draft.send()
        }
    ]

    Shortcut {
        sequences: ["Ctrl+Return", "Ctrl+Enter"]
        onActivated: draft.send()
    }
}
