import QtQuick
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Foundation
import Ostrane.OwnLine
import Ostrane.Settings

// The forwarding sheet of one rule: on or off, where to, and press 1 to accept.
ModalFrame {
    id: root

    required property string rule
    required property OwnLineStore store
    required property QuorvelSession session
    required property MacToasts toasts

    signal closing()

    objectName: "forwardSheet"
    title: form.title
    width: 480
    onClose: root.closing()
    Component.onCompleted: form.fillFromLine()

    ForwardSheetState {
        id: form
        rule: root.rule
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
            objectName: "forwardSave"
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
            title: "Forward these calls"
            line: form.rule === "always" ? "While every call is forwarded, the other rules wait." : ""
            lineColor: Theme.secondary
            Layout.fillWidth: true
            SwitchToggle {
                id: enabledSwitch
                objectName: "forwardEnabled"
                text: "Forward these calls"
                checked: form.enabled
                onToggled: form.enabled = enabledSwitch.checked
            }
        }
        SettingRow {
            title: "Forward to"
            last: form.destination !== "phone"
            Layout.fillWidth: true
            PopUpButton {
                objectName: "forwardDestination"
                name: "Forward to"
                choices: form.choices
                selection: form.destination
                onChosen: value => form.destination = value
            }
        }
        SettingRow {
            visible: form.destination === "phone"
            title: "Number"
            last: !form.showsConfirm
            Layout.fillWidth: true
            InputCapsule {
                symbol: "phone"
                implicitHeight: 34
                width: 220
                PlainTextField {
                    objectName: "forwardNumber"
                    placeholderText: "Number to forward to"
                    text: form.number
                    onTextEdited: form.number = text
                }
            }
        }
        SettingRow {
            visible: form.showsConfirm
            title: "Press 1 to accept"
            line: "Whoever answers presses 1 before the call connects."
            lineColor: Theme.secondary
            last: true
            Layout.fillWidth: true
            SwitchToggle {
                id: confirmSwitch
                objectName: "forwardConfirm"
                text: "Press 1 to accept"
                checked: form.confirm
                onToggled: form.confirm = confirmSwitch.checked
            }
        }
    }
}
