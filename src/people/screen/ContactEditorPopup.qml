pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls as Controls
import Ostrane.Ui
import Ostrane.Foundation
import Ostrane.Shell
import Ostrane.People

// The sheet of the contact editor, open while a contact is added or the chosen one edited; a
// contact saved becomes the chosen one.
Sheet {
    id: popup

    required property ContactsScreenState screen
    required property QuorvelSession session
    required property MacShell shell
    required property MacToasts toasts
    required property bool adding
    required property bool editing

    // The editor was saved or cancelled.
    signal finished

    objectName: "contactEditorSheet"
    visible: popup.adding || popup.editing
    // The keyboard goes to the sheet: its name field first, Tab through its fields.
    focus: true
    closePolicy: Controls.Popup.NoAutoClose
    background: Item {}
    // The editor fills the sheet without a layout around it: a layout kept the editor a closed
    // sheet had taken down, and the next change of the window's size read it.
    contentItem: Item {
        implicitWidth: editorMaker.count > 0 ? editorMaker.itemAt(0).implicitWidth : 0
        implicitHeight: editorMaker.count > 0 ? editorMaker.itemAt(0).implicitHeight : 0
        // Built anew for every presentation, so the draft starts from the store.
        Repeater {
            id: editorMaker
            model: popup.adding || popup.editing ? 1 : 0
            delegate: ContactEditorSheet {
                width: parent ? parent.width : 0
                height: parent ? parent.height : 0
                contacts: popup.screen.contacts
                toasts: popup.toasts
                session: popup.session
                shell: popup.shell
                contactId: popup.editing ? popup.screen.chosenId : ""
                onSaved: id => popup.screen.choose(id)
                onClose: popup.finished()
            }
        }
    }
}
