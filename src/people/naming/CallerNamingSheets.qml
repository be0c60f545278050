pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.People

// The sheets of a caller's naming state: "Name This Number", "Rename" and the question before
// the saved name comes off. Any view that shows one caller places one beside its
// CallerNamingState; the state's `naming` and `removing` open and close them.
Item {
    id: root

    required property CallerNamingState naming

    Sheet {
        objectName: "callerNamingSheet"
        visible: root.naming.naming !== ""
        focus: true
        closePolicy: Controls.Popup.NoAutoClose
        background: Item {}
        contentItem: Item {
            implicitWidth: sheets.implicitWidth
            implicitHeight: sheets.implicitHeight
            ColumnLayout {
                id: sheets
                // Built anew for every presentation (a rename of another contact included).
                Repeater {
                    model: root.naming.naming === "name" ? [root.naming.naming] : []
                    delegate: NameNumberSheet {
                        contacts: root.naming.contacts
                        toasts: root.naming.toasts
                        session: root.naming.session
                        number: root.naming.number
                        callerID: root.naming.callerID
                        onClose: root.naming.closeNaming()
                    }
                }
                Repeater {
                    model: root.naming.renamingId !== "" ? [root.naming.naming] : []
                    delegate: RenameSheet {
                        contacts: root.naming.contacts
                        toasts: root.naming.toasts
                        session: root.naming.session
                        contactId: root.naming.renamingId
                        onClose: root.naming.closeNaming()
                    }
                }
            }
        }
    }

    Sheet {
        objectName: "removeSavedNameQuestion"
        visible: root.naming.removing
        focus: true
        implicitWidth: 400
        onClosed: root.naming.closeRemove()
        background: Item {}
        contentItem: ModalFrame {
            title: "Remove the saved name?"
            onClose: root.naming.closeRemove()
            footer: [
                PillButton { text: "Cancel"; onClicked: root.naming.closeRemove() },
                PillButton {
                    objectName: "confirmRemoveName"
                    text: root.naming.removeButton
                    kind: PillButtonStyle.Danger
                    onClicked: root.naming.confirmRemove()
                }
            ]
            Text {
                text: root.naming.removeMessage
                font: TypeScale.bodyFont
                color: Theme.inkSoft
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                Layout.fillWidth: true
            }
        }
    }
}
