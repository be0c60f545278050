pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.People

// The shared contacts in the Contacts list, under the screen state's title, with its status
// line (and Try again after a failed first load) while it has one.
ColumnLayout {
    id: section

    required property ContactsScreenState screen
    // Calls from the rows' context menus.
    required property PaneCalling calling
    // The page that scrolls the lists, and the lists the keyboard reads as one.
    required property KeyboardFlickable page
    required property PersonLists group
    readonly property alias list: contactList

    spacing: 8

    SectionLabel {
        title: section.screen.sharedTitle
        Layout.leftMargin: 20
        Layout.rightMargin: 20
    }
    ColumnLayout {
        spacing: 0
        Layout.fillWidth: true
        ColumnLayout {
            visible: section.screen.statusText !== ""
            spacing: 8
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Text {
                objectName: "contactsStatus"
                text: section.screen.statusText
                font: TypeScale.bodyFont
                color: section.screen.failedFirstLoad ? Theme.danger : Theme.inkSoft
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                Layout.fillWidth: true
            }
            PillButton {
                visible: section.screen.failedFirstLoad
                text: "Try again"
                compact: true
                onClicked: section.screen.retry()
            }
        }
        PersonList {
            id: contactList
            objectName: "contactList"
            page: section.page
            group: section.group
            model: section.screen.list
            reuseItems: true
            Layout.fillWidth: true
            delegate: PersonRow {
                id: contactRow
                required property int index
                required property string contactId
                required calls
                objectName: "contact-" + contactId
                width: ListView.view.width
                selected: contactId === section.screen.chosenId
                keyboardOn: ListView.isCurrentItem && ListView.view.activeFocus
                onChosen: {
                    contactList.makeCurrent(index);
                    section.screen.choose(contactId);
                }
                onCall: number => section.calling.call(number, contactRow.name)
            }
            // A contact chosen from elsewhere, or saved new, comes into view.
            Connections {
                target: section.screen
                function onChosenRowListed(row: int) {
                    contactList.showRow(row);
                }
            }
        }
    }
}
