import QtQuick
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Foundation
import Ostrane.OwnLine
import Ostrane.Settings

// The voicemail PIN sheet: one masked field.
ModalFrame {
    id: root

    required property OwnLineStore store
    required property QuorvelSession session
    required property MacToasts toasts

    signal closing()

    objectName: "pinSheet"
    title: "Voicemail PIN"
    width: 440
    onClose: root.closing()

    PINSheetState {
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
            objectName: "pinSave"
            text: form.busy ? "Saving…" : "Save"
            kind: PillButtonStyle.Primary
            enabled: !form.busy && form.pin !== ""
            onClicked: form.save()
        }
    ]

    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: !form.busy && form.pin !== ""
        onActivated: form.save()
    }

    SheetCard {
        SettingRow {
            title: "New PIN"
            line: "3–10 digits. Your PIN is never shown."
            lineColor: Theme.secondary
            last: true
            Layout.fillWidth: true
            InputCapsule {
                symbol: "lock"
                implicitHeight: 34
                width: 160
                PlainTextField {
                    objectName: "pinField"
                    placeholderText: "PIN"
                    echoMode: TextInput.Password
                    inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
                    text: form.pin
                    onTextEdited: form.pin = text
                }
            }
        }
    }
}
