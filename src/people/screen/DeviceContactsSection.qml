pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Foundation
import Ostrane.People

// The names from the address book in the Contacts list: their small print and status, the card
// that turns them on while they are off, and the list once they are read.
ColumnLayout {
    id: section

    required property ContactsOtherLists others
    required property DeviceContactsSettingsState deviceSettings
    // Calls from the rows' context menus.
    required property PaneCalling calling
    // The page that scrolls the lists, and the lists the keyboard reads as one.
    required property KeyboardFlickable page
    required property PersonLists group
    // The kind and key of the chosen person other than a shared contact.
    required property string chosenKind
    required property string chosenId
    readonly property alias list: deviceList

    signal chosen(string personId, string name)

    spacing: 8

    SectionLabel {
        title: "On " + PlatformWords.thisComputer
        Layout.leftMargin: 20
        Layout.rightMargin: 20
    }
    Text {
        visible: section.others.smallPrint !== ""
        text: section.others.smallPrint
        font: TypeScale.system(11.5, Font.Normal)
        color: Theme.inkTertiary
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        Layout.fillWidth: true
        Layout.leftMargin: 20
        Layout.rightMargin: 20
    }
    Text {
        objectName: "deviceStatus"
        visible: text !== ""
        text: section.others.deviceLine
        font: TypeScale.bodyFont
        color: Theme.inkSoft
        wrapMode: Text.Wrap
        Layout.fillWidth: true
        Layout.leftMargin: 20
        Layout.rightMargin: 20
    }
    DeviceTurnOnCard {
        visible: section.others.deviceContent === ContactsOtherLists.Card
        deviceSettings: section.deviceSettings
        line: section.others.turnOnLine
        Layout.fillWidth: true
        Layout.leftMargin: 12
        Layout.rightMargin: 12
    }
    PersonList {
        id: deviceList
        objectName: "deviceList"
        visible: section.others.deviceContent === ContactsOtherLists.List
        model: section.others.people
        page: section.page
        group: section.group
        Layout.fillWidth: true
        delegate: PersonRow {
            id: deviceRow
            required property int index
            required property string personId
            required calls
            objectName: "device-" + personId
            width: ListView.view.width
            selected: section.chosenKind === "device" && section.chosenId === personId
            keyboardOn: ListView.isCurrentItem && ListView.view.activeFocus
            onChosen: {
                deviceList.makeCurrent(index);
                section.chosen(personId, name);
            }
            onCall: number => section.calling.call(number, deviceRow.name)
        }
    }
}
