import QtQuick
import Ostrane.Ui
import Ostrane.Mailbox

// The context menu of a Voicemail screen row: calling back, marking, blocking, naming the caller
// and deleting. Made as it opens; it goes once it has closed.
KitMenu {
    id: menu

    required property VoicemailRow row
    readonly property bool callable: menu.row.number !== ""
    readonly property bool naming: callable && menu.row.screen.contactsLoaded
    readonly property bool saved: menu.row.savedContactId !== ""

    KitMenuItem {
        text: "Call back"
        visible: menu.callable
        height: visible ? implicitHeight : 0
        onTriggered: menu.row.screen.callBack(menu.row.messageId)
    }
    KitMenuItem {
        text: menu.row.isNew ? "Mark as heard" : "Mark as new"
        onTriggered: menu.row.screen.mark(menu.row.messageId)
    }
    KitMenuItem {
        text: "Block this caller…"
        visible: menu.callable
        height: visible ? implicitHeight : 0
        onTriggered: menu.row.screen.blocking = menu.row.number
    }
    KitMenuSeparator {
        visible: menu.naming
        height: visible ? implicitHeight : 0
    }
    KitMenuItem {
        text: "Open Contact"
        visible: menu.naming && menu.saved
        height: visible ? implicitHeight : 0
        onTriggered: menu.row.screen.openContact(menu.row.savedContactId)
    }
    KitMenuItem {
        text: "Rename…"
        visible: menu.naming && menu.saved && menu.row.screen.canEditContacts
        height: visible ? implicitHeight : 0
        onTriggered: menu.row.screen.requestNaming(menu.row.messageId, VoicemailScreenState.Rename)
    }
    KitMenuItem {
        text: "Remove Saved Name…"
        visible: menu.naming && menu.saved && menu.row.screen.canEditContacts
        height: visible ? implicitHeight : 0
        onTriggered: menu.row.screen.requestNaming(menu.row.messageId, VoicemailScreenState.Remove)
    }
    KitMenuItem {
        text: "Name This Number…"
        visible: menu.naming && !menu.saved && menu.row.screen.canEditContacts
        height: visible ? implicitHeight : 0
        onTriggered: menu.row.screen.requestNaming(menu.row.messageId, VoicemailScreenState.Name)
    }
    KitMenuSeparator {}
    KitMenuItem {
        text: "Delete"
        onTriggered: menu.row.screen.deleteMessage(menu.row.messageId)
    }
    onClosed: destroy()
}
