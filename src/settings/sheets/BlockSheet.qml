import QtQuick
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Foundation
import Ostrane.OwnLine
import Ostrane.Settings

// The block sheet: a number and a note for coworkers.
ModalFrame {
    id: root

    required property OwnLineStore store
    required property QuorvelSession session
    required property MacToasts toasts

    signal closing()

    objectName: "blockSheet"
    title: "Block a number"
    width: 480
    onClose: root.closing()

    BlockSheetState {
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
            objectName: "blockSave"
            text: form.busy ? "Blocking…" : "Block"
            kind: PillButtonStyle.Danger
            enabled: !form.busy && form.number !== ""
            onClicked: form.save()
        }
    ]

    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: !form.busy && form.number !== ""
        onActivated: form.save()
    }

    SheetCard {
        SettingRow {
            title: "Number"
            line: "Calls and faxes from it are hung up, whichever of your numbers they call."
            lineColor: Theme.secondary
            Layout.fillWidth: true
            InputCapsule {
                symbol: "phone"
                implicitHeight: 34
                width: 200
                PlainTextField {
                    objectName: "blockNumberField"
                    placeholderText: "Number"
                    text: form.number
                    onTextEdited: form.number = text
                }
            }
        }
        SettingRow {
            title: "Note"
            line: "For your coworkers, optional."
            lineColor: Theme.secondary
            last: true
            Layout.fillWidth: true
            InputCapsule {
                implicitHeight: 34
                width: 200
                PlainTextField {
                    objectName: "blockNote"
                    placeholderText: "Why"
                    text: form.note
                    onTextEdited: form.note = text
                }
            }
        }
    }
}
