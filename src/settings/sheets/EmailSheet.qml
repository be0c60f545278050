import QtQuick
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Foundation
import Ostrane.OwnLine
import Ostrane.Settings

// The voicemail e-mail sheet: the notice on or off and its addresses.
ModalFrame {
    id: root

    required property OwnLineStore store
    required property QuorvelSession session
    required property MacToasts toasts

    signal closing()

    objectName: "emailSheet"
    title: "Email me new messages"
    width: 480
    onClose: root.closing()
    Component.onCompleted: form.fillFromMailbox()

    EmailSheetState {
        id: form
        store: root.store
        session: root.session
        toasts: root.toasts
        onDismiss: root.closing()
    }

    footer: [
        PillButton {
            text: "Cancel"
            kind: PillButtonStyle.Secondary
            enabled: !form.busy
            onClicked: root.closing()
        },
        PillButton {
            objectName: "emailSave"
            text: form.busy ? "Saving…" : "Save"
            kind: PillButtonStyle.Primary
            enabled: !form.busy
            onClicked: form.save()
        }
    ]

    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: !form.busy
        onActivated: form.save()
    }

    SheetCard {
        SettingRow {
            title: "Email me new messages"
            line: "Get an email when a new message arrives."
            lineColor: Theme.secondary
            Layout.fillWidth: true
            SwitchToggle {
                id: enabledSwitch
                objectName: "emailEnabled"
                text: "Email me new messages"
                checked: form.enabled
                onToggled: form.enabled = enabledSwitch.checked
            }
        }
        SettingRow {
            title: "Email addresses"
            line: "Separate several with commas."
            lineColor: Theme.secondary
            last: true
            Layout.fillWidth: true
            InputCapsule {
                symbol: "envelope"
                implicitHeight: 34
                width: 240
                PlainTextField {
                    objectName: "emailAddresses"
                    placeholderText: "name@example.com"
                    text: form.addresses
                    onTextEdited: form.addresses = text
                }
            }
        }
    }
}
