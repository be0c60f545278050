pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls as Controls
import Ostrane.Ui
import Ostrane.People

// The sheet that moves a number of the chosen contact to another contact, open while a number
// is given; the contact it moved to becomes the chosen one.
Sheet {
    id: popup

    required property ContactsScreenState screen
    required property MacToasts toasts
    // The number to move; none while the sheet is closed.
    required property string numberId

    // The number was moved or the move cancelled.
    signal finished

    objectName: "moveNumberPopup"
    visible: popup.numberId !== ""
    closePolicy: Controls.Popup.NoAutoClose
    background: Item {}
    // The sheet fills the pop-up without a layout around it, as the editor's does: a layout keeps
    // the sheet a closed pop-up took down until its next polish, and a change of its size before
    // then lays out the freed sheet.
    contentItem: Item {
        implicitWidth: sheetMaker.count > 0 ? sheetMaker.itemAt(0).implicitWidth : 0
        implicitHeight: sheetMaker.count > 0 ? sheetMaker.itemAt(0).implicitHeight : 0
        Repeater {
            id: sheetMaker
            model: popup.numberId !== "" ? [popup.numberId] : []
            delegate: MoveNumberSheet {
                required property string modelData
                width: parent ? parent.width : 0
                height: parent ? parent.height : 0
                contacts: popup.screen.contacts
                toasts: popup.toasts
                contactId: popup.screen.chosenId
                numberId: modelData
                onMoved: id => popup.screen.choose(id)
                onClose: popup.finished()
            }
        }
    }
}
