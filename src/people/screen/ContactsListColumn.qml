pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.People

// The Contacts screen's list column: the title with Add contact, the search, the stale-data
// banner, and the coworkers, the shared contacts and the names from the address book in one
// page that scrolls as a whole.
Rectangle {
    id: column

    required property ContactsScreenState screen
    required property ContactsOtherLists others
    required property DeviceContactsSettingsState deviceSettings
    // Calls from the rows' context menus.
    required property PaneCalling calling
    // The kind ("coworker" or "device") and key of the chosen person other than a shared
    // contact; no kind while none is chosen.
    required property string chosenKind
    required property string chosenId

    signal addRequested
    signal otherChosen(string kind, string id, string name)

    color: Theme.sidebar

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            spacing: 8
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 14
            Layout.topMargin: 18
            Text {
                text: "Contacts"
                font: TypeScale.tracked(TypeScale.system(22, Font.DemiBold), -0.45)
                color: Theme.ink
                Layout.fillWidth: true
            }
            RoundIconButton {
                objectName: "addContact"
                symbol: "plus"
                title: "Add contact"
                size: 28
                enabled: column.screen.canAdd
                onClicked: column.addRequested()
            }
        }
        InputCapsule {
            symbol: "magnifyingglass"
            implicitHeight: 30
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 14
            Layout.topMargin: 12
            PlainTextField {
                objectName: "contactSearch"
                placeholderText: "Search contacts"
                maximumCharacters: 100
                Accessible.name: "Search contacts"
                text: column.screen.query
                onTextEdited: column.screen.query = text
            }
        }
        Banner {
            objectName: "contactsBanner"
            visible: column.screen.bannerText !== ""
            text: column.screen.bannerText
            symbol: "wifi.slash"
            Layout.fillWidth: true
            Layout.leftMargin: 14
            Layout.rightMargin: 14
            Layout.topMargin: 10
        }
        // The three lists in one page that scrolls as a whole; only the rows near its view are
        // made, so a long list costs about a screenful.
        KeyboardFlickable {
            id: listPage
            objectName: "contactsPage"
            contentHeight: sections.implicitHeight + 14 + 20
            Layout.fillWidth: true
            Layout.fillHeight: true

            PersonLists {
                id: keys
                lists: [coworkers.list, shared.list, device.list]
            }
            // A new search shows its matches from the top.
            Connections {
                target: column.screen
                function onQueryChanged() {
                    listPage.contentY = 0;
                }
            }

            ColumnLayout {
                id: sections
                y: 14
                width: listPage.width - listPage.barRoom
                spacing: 20

                CoworkersSection {
                    id: coworkers
                    visible: column.others.showsCoworkers
                    others: column.others
                    calling: column.calling
                    page: listPage
                    group: keys
                    chosenKind: column.chosenKind
                    chosenId: column.chosenId
                    onChosen: (personId, name) => column.otherChosen("coworker", personId, name)
                    Layout.fillWidth: true
                }
                SharedContactsSection {
                    id: shared
                    screen: column.screen
                    calling: column.calling
                    page: listPage
                    group: keys
                    Layout.fillWidth: true
                }
                DeviceContactsSection {
                    id: device
                    others: column.others
                    deviceSettings: column.deviceSettings
                    calling: column.calling
                    page: listPage
                    group: keys
                    chosenKind: column.chosenKind
                    chosenId: column.chosenId
                    onChosen: (personId, name) => column.otherChosen("device", personId, name)
                    Layout.fillWidth: true
                }
            }
        }
    }
    Rectangle {
        anchors.right: parent.right
        width: 1
        height: parent.height
        color: Theme.line
    }
}
