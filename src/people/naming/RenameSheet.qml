pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Foundation
import Ostrane.Contacts
import Ostrane.People

// Renames the shared contact a caller's number belongs to, for everybody. Return saves;
// Escape, Cancel and the close button discard. `close` ends the sheet.
ModalFrame {
    id: sheet

    required property ContactsStore contacts
    required property MacToasts toasts
    required property QuorvelSession session
    required property string contactId

    objectName: "renameSheet"
    implicitWidth: 440
    title: rename.title

    RenameSheetState {
        id: rename
        contacts: sheet.contacts
        toasts: sheet.toasts
        session: sheet.session
        contactId: sheet.contactId
        onDone: sheet.close()
    }

    footer: [
        PillButton { text: "Cancel"; onClicked: sheet.close() },
        PillButton {
            objectName: "saveRename"
            text: "Save"
            kind: PillButtonStyle.Primary
            enabled: rename.canSave
            onClicked: rename.save()
        }
    ]

    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: rename.canSave
        onActivated: rename.save()
    }

    InputCapsule {
        implicitHeight: 34
        Layout.fillWidth: true
        PlainTextField {
            objectName: "renameField"
            placeholderText: "Name"
            Accessible.name: "Name"
            focus: true
            text: rename.name
            onTextEdited: rename.name = text
        }
    }
    Text {
        text: rename.note
        font: TypeScale.bodyFont
        color: Theme.inkSoft
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        Layout.fillWidth: true
    }
    Text {
        objectName: "renameFailure"
        visible: rename.failure !== ""
        text: rename.failure
        font: TypeScale.bodyFont
        color: Theme.danger
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        Layout.fillWidth: true
    }
}
