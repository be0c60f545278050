pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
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
    contentItem: Item {
        implicitWidth: moveColumn.implicitWidth
        implicitHeight: moveColumn.implicitHeight
        ColumnLayout {
            id: moveColumn
            Repeater {
                model: popup.numberId !== "" ? [popup.numberId] : []
                delegate: MoveNumberSheet {
                    required property string modelData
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
}
