pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Contacts
import Ostrane.People

// Moves one number of a shared contact to another contact, chosen from the list. The move
// waits in the store's undo window; the toast offers Undo. `close` ends the sheet.
ModalFrame {
    id: sheet

    required property ContactsStore contacts
    required property MacToasts toasts
    required property string contactId
    required property string numberId

    /// The move deletes the source contact: the screen shows the target.
    signal moved(string targetId)

    objectName: "moveNumberSheet"
    implicitWidth: 480
    title: move.title

    MoveNumberSheetState {
        id: move
        contacts: sheet.contacts
        toasts: sheet.toasts
        contactId: sheet.contactId
        numberId: sheet.numberId
        onDone: sheet.close()
        onMoved: id => sheet.moved(id)
    }

    footer: [
        PillButton { text: "Cancel"; onClicked: sheet.close() },
        PillButton {
            objectName: "confirmMove"
            text: move.confirmTitle
            kind: move.onlyNumber ? PillButtonStyle.Danger : PillButtonStyle.Primary
            enabled: move.chosen !== ""
            onClicked: move.move()
        }
    ]

    Text {
        text: move.intro
        font: TypeScale.bodyFont
        color: Theme.inkSoft
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        Layout.fillWidth: true
    }
    InputCapsule {
        visible: move.showsSearch
        symbol: "magnifyingglass"
        implicitHeight: 34
        Layout.fillWidth: true
        PlainTextField {
            objectName: "moveFind"
            placeholderText: "Find a contact"
            maximumCharacters: 100
            Accessible.name: "Find a contact"
            text: move.find
            onTextEdited: move.find = text
        }
    }
    ContactChoiceList {
        model: move.candidates
        prefix: "moveTo-"
        showsAvatar: true
        maximumHeight: 300
        onChosen: id => move.choose(id)
        Layout.fillWidth: true
    }
    ContinuousRectangle {
        objectName: "moveWarning"
        visible: move.onlyNumber
        radius: 12
        color: Theme.current.color(Theme.Amber, 0.12)
        Layout.fillWidth: true
        implicitHeight: warningRow.implicitHeight + 24
        RowLayout {
            id: warningRow
            anchors.fill: parent
            anchors.leftMargin: 14
            anchors.rightMargin: 14
            spacing: 8
            Symbol {
                name: "exclamationmark.triangle"
                color: Theme.amber
                Layout.alignment: Qt.AlignTop
            }
            Text {
                text: move.warning
                font: TypeScale.bodyFont
                color: Theme.amber
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                Layout.fillWidth: true
            }
        }
    }
}
