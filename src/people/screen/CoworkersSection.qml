pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.People

// The coworkers in the Contacts list: the company's directory, with Try again when it could not
// be read.
ColumnLayout {
    id: section

    required property ContactsOtherLists others
    // Calls from the rows' context menus.
    required property PaneCalling calling
    // The page that scrolls the lists, and the lists the keyboard reads as one.
    required property KeyboardFlickable page
    required property PersonLists group
    // The kind and key of the chosen person other than a shared contact.
    required property string chosenKind
    required property string chosenId
    readonly property alias list: coworkerList

    signal chosen(string personId, string name)

    spacing: 8

    SectionLabel {
        title: "Coworkers"
        Layout.leftMargin: 20
        Layout.rightMargin: 20
    }
    ColumnLayout {
        spacing: 0
        Layout.fillWidth: true
        RowLayout {
            visible: section.others.coworkersFailed
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Text {
                text: "Coworkers couldn’t be loaded."
                font: TypeScale.bodyFont
                color: Theme.inkSoft
                Layout.fillWidth: true
            }
            PillButton {
                text: "Try again"
                compact: true
                onClicked: section.others.retryCoworkers()
            }
        }
        PersonList {
            id: coworkerList
            objectName: "coworkerList"
            page: section.page
            group: section.group
            model: section.others.coworkers
            Layout.fillWidth: true
            delegate: PersonRow {
                id: coworkerRow
                required property int index
                required property string personId
                required trailing
                required spoken
                required calls
                objectName: "coworker-" + personId
                width: ListView.view.width
                selected: section.chosenKind === "coworker" && section.chosenId === personId
                keyboardOn: ListView.isCurrentItem && ListView.view.activeFocus
                onChosen: {
                    coworkerList.makeCurrent(index);
                    section.chosen(personId, name);
                }
                onCall: number => section.calling.call(number, coworkerRow.name)
            }
        }
    }
}
