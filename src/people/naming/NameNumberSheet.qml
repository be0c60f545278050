pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Foundation
import Ostrane.Contacts
import Ostrane.People

// Names a caller's number for everybody: as a new shared contact, or added to a contact
// chosen from the list. Return saves; Escape, Cancel and the close button discard.
ModalFrame {
    id: sheet

    required property ContactsStore contacts
    required property MacToasts toasts
    required property QuorvelSession session
    required property string number
    required property string callerID

    objectName: "nameNumberSheet"
    implicitWidth: 480
    title: "Name This Number"

    NameNumberSheetState {
        id: naming
        contacts: sheet.contacts
        toasts: sheet.toasts
        session: sheet.session
        number: sheet.number
        callerID: sheet.callerID
        onDone: sheet.close()
    }

    footer: [
        PillButton { text: "Cancel"; onClicked: sheet.close() },
        PillButton {
            objectName: "saveNaming"
            text: naming.saveTitle
            kind: PillButtonStyle.Primary
            enabled: naming.canSave
            onClicked: naming.save()
        }
    ]

    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: naming.canSave
        onActivated: naming.save()
    }

    Text {
        text: naming.numberText
        font: TypeScale.monospacedDigits(TypeScale.headlineFont)
        color: Theme.inkSoft
        textFormat: Text.PlainText
    }
    ChipTabs {
        objectName: "namingWay"
        items: naming.ways
        selection: naming.way
        onChosen: item => naming.way = item
    }

    RowLayout {
        visible: naming.way === "New contact"
        spacing: 8
        Layout.fillWidth: true
        InputCapsule {
            implicitHeight: 34
            Layout.fillWidth: true
            PlainTextField {
                objectName: "namingName"
                placeholderText: "Person or business"
                Accessible.name: "Name"
                focus: true
                text: naming.name
                onTextEdited: naming.name = text
            }
        }
        PopUpButton {
            name: "Label"
            choices: naming.labelChoices
            selection: naming.label
            onChosen: value => naming.label = value
            Layout.preferredWidth: 110
        }
    }
    Text {
        visible: naming.way === "New contact"
        text: naming.audienceNote
        font: TypeScale.bodyFont
        color: Theme.inkSoft
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        Layout.fillWidth: true
    }

    InputCapsule {
        visible: naming.way === "Add to a contact"
        symbol: "magnifyingglass"
        implicitHeight: 34
        Layout.fillWidth: true
        PlainTextField {
            objectName: "namingFind"
            placeholderText: "Find a contact"
            maximumCharacters: 100
            Accessible.name: "Find a contact"
            text: naming.find
            onTextEdited: naming.find = text
        }
    }
    ContactChoiceList {
        visible: naming.way === "Add to a contact"
        model: naming.candidates
        prefix: "addTo-"
        maximumHeight: 240
        onChosen: id => naming.choose(id)
        Layout.fillWidth: true
    }
    Text {
        visible: naming.way === "Add to a contact"
        text: naming.joinNote
        font: TypeScale.bodyFont
        color: Theme.inkSoft
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        Layout.fillWidth: true
    }
    Text {
        objectName: "namingFailure"
        visible: naming.failure !== ""
        text: naming.failure
        font: TypeScale.bodyFont
        color: Theme.danger
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        Layout.fillWidth: true
    }
}
