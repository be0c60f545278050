pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Foundation
import Ostrane.Shell
import Ostrane.Contacts
import Ostrane.Coordinator
import Ostrane.People

// The Contacts section: the list column (title, Add contact, search, stale-data banner, the
// shared contacts) beside the pane of the chosen contact; the editor, the move of a number and
// the address book's explainer as sheets.
Item {
    id: root

    required property QuorvelSession session
    required property MacShell shell
    required property MacToasts toasts
    /// The window's shared store, when it has one.
    property ContactsStore contacts: null
    /// The names from the desktop's address book, when the window has them.
    property DeviceContacts deviceContacts: null
    /// The call coordinator the panes call through, when the window has one.
    property MacCallCoordinator calls: null

    property bool adding: false
    property bool editing: false
    /// The number whose move sheet is open.
    property string movingNumber: ""
    /// A chosen coworker ("coworker") or address-book person ("device") and its key; a chosen
    /// shared contact is the screen state's.
    property string otherKind: ""
    property string otherId: ""
    property string otherName: ""

    function chooseOther(kind: string, id: string, name: string) {
        screen.choose("");
        otherKind = kind;
        otherId = id;
        otherName = name;
    }

    objectName: "contactsView"

    ContactsScreenState {
        id: screen
        session: root.session
        shell: root.shell
        toasts: root.toasts
        contacts: root.contacts
    }
    ContactsOtherLists {
        id: others
        contacts: screen.contacts
        device: root.deviceContacts
        session: root.session
        query: screen.query
    }
    // Calls from the lists' context menus.
    PaneCalling {
        id: rowCalling
        coordinator: root.calls
    }
    DeviceContactsSettingsState {
        id: deviceSettings
        device: root.deviceContacts
        session: root.session
        toasts: root.toasts
    }
    Connections {
        target: screen
        function onChosenIdChanged() {
            if (screen.chosenId !== "")
                root.otherKind = "";
        }
    }
    Component.onCompleted: screen.start()
    Component.onDestruction: screen.stop()

    Rectangle {
        anchors.fill: parent
        color: Theme.page
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            color: Theme.sidebar
            Layout.preferredWidth: 340
            Layout.fillHeight: true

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
                        enabled: screen.canAdd
                        onClicked: root.adding = true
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
                        text: screen.query
                        onTextEdited: screen.query = text
                    }
                }
                Banner {
                    objectName: "contactsBanner"
                    visible: screen.bannerText !== ""
                    text: screen.bannerText
                    symbol: "wifi.slash"
                    Layout.fillWidth: true
                    Layout.leftMargin: 14
                    Layout.rightMargin: 14
                    Layout.topMargin: 10
                }
                // The three lists in one page that scrolls as a whole; only the rows near its
                // view are made, so a long list costs about a screenful.
                KeyboardFlickable {
                    id: listPage
                    objectName: "contactsPage"
                    contentHeight: sections.implicitHeight + 14 + 20
                    Layout.fillWidth: true
                    Layout.fillHeight: true

                    PersonLists {
                        id: keys
                        lists: [coworkerList, contactList, deviceList]
                    }
                    // A new search shows its matches from the top.
                    Connections {
                        target: screen
                        function onQueryChanged() {
                            listPage.contentY = 0;
                        }
                    }

                    ColumnLayout {
                        id: sections
                        y: 14
                        width: listPage.width - listPage.barRoom
                        spacing: 20

                        ColumnLayout {
                            visible: others.showsCoworkers
                            spacing: 8
                            Layout.fillWidth: true
                            SectionLabel {
                                title: "Coworkers"
                                Layout.leftMargin: 20
                                Layout.rightMargin: 20
                            }
                            ColumnLayout {
                                spacing: 0
                                Layout.fillWidth: true
                                RowLayout {
                                    visible: others.coworkersFailed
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
                                        onClicked: others.retryCoworkers()
                                    }
                                }
                                PersonList {
                                    id: coworkerList
                                    objectName: "coworkerList"
                                    page: listPage
                                    group: keys
                                    model: others.coworkers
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
                                        selected: root.otherKind === "coworker" && root.otherId === personId
                                        keyboardOn: ListView.isCurrentItem && ListView.view.activeFocus
                                        onChosen: {
                                            coworkerList.makeCurrent(index);
                                            root.chooseOther("coworker", personId, name);
                                        }
                                        onCall: number => rowCalling.call(number, coworkerRow.name)
                                    }
                                }
                            }
                        }

                        ColumnLayout {
                            spacing: 8
                            Layout.fillWidth: true
                            SectionLabel {
                                title: screen.sharedTitle
                                Layout.leftMargin: 20
                                Layout.rightMargin: 20
                            }
                            ColumnLayout {
                                spacing: 0
                                Layout.fillWidth: true
                                ColumnLayout {
                                    visible: screen.statusText !== ""
                                    spacing: 8
                                    Layout.fillWidth: true
                                    Layout.leftMargin: 20
                                    Layout.rightMargin: 20
                                    Text {
                                        objectName: "contactsStatus"
                                        text: screen.statusText
                                        font: TypeScale.bodyFont
                                        color: screen.failedFirstLoad ? Theme.danger : Theme.inkSoft
                                        wrapMode: Text.Wrap
                                        textFormat: Text.PlainText
                                        Layout.fillWidth: true
                                    }
                                    PillButton {
                                        visible: screen.failedFirstLoad
                                        text: "Try again"
                                        compact: true
                                        onClicked: screen.retry()
                                    }
                                }
                                PersonList {
                                    id: contactList
                                    objectName: "contactList"
                                    page: listPage
                                    group: keys
                                    model: screen.list
                                    reuseItems: true
                                    Layout.fillWidth: true
                                    delegate: PersonRow {
                                        id: contactRow
                                        required property int index
                                        required property string contactId
                                        required calls
                                        objectName: "contact-" + contactId
                                        width: ListView.view.width
                                        selected: contactId === screen.chosenId
                                        keyboardOn: ListView.isCurrentItem && ListView.view.activeFocus
                                        onChosen: {
                                            contactList.makeCurrent(index);
                                            screen.choose(contactId);
                                        }
                                        onCall: number => rowCalling.call(number, contactRow.name)
                                    }
                                    // A contact chosen from elsewhere, or saved new, comes into view.
                                    Connections {
                                        target: screen
                                        function onChosenRowListed(row: int) {
                                            contactList.showRow(row);
                                        }
                                    }
                                }
                            }
                        }

                        ColumnLayout {
                            spacing: 8
                            Layout.fillWidth: true
                            SectionLabel {
                                title: "On " + PlatformWords.thisComputer
                                Layout.leftMargin: 20
                                Layout.rightMargin: 20
                            }
                            Text {
                                visible: others.smallPrint !== ""
                                text: others.smallPrint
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
                                text: others.deviceLine
                                font: TypeScale.bodyFont
                                color: Theme.inkSoft
                                wrapMode: Text.Wrap
                                Layout.fillWidth: true
                                Layout.leftMargin: 20
                                Layout.rightMargin: 20
                            }
                            ContinuousRectangle {
                                objectName: "deviceTurnOnCard"
                                visible: others.deviceContent === ContactsOtherLists.Card
                                radius: 10
                                color: Theme.card
                                borderColor: Theme.border
                                Layout.fillWidth: true
                                Layout.leftMargin: 12
                                Layout.rightMargin: 12
                                implicitHeight: turnOnColumn.implicitHeight + 24
                                ColumnLayout {
                                    id: turnOnColumn
                                    anchors.fill: parent
                                    anchors.margins: 12
                                    spacing: 6
                                    Text {
                                        text: "Show names from " + PlatformWords.addressBook
                                        font: TypeScale.weighted(TypeScale.bodyFont, Font.Medium)
                                        color: Theme.ink
                                        wrapMode: Text.Wrap
                                        Layout.fillWidth: true
                                    }
                                    Text {
                                        text: others.turnOnLine
                                        font: TypeScale.detailFont
                                        color: Theme.inkSoft
                                        wrapMode: Text.Wrap
                                        textFormat: Text.PlainText
                                        Layout.fillWidth: true
                                    }
                                    PillButton {
                                        objectName: "deviceContactsTurnOn"
                                        text: "Turn on"
                                        compact: true
                                        onClicked: deviceSettings.toggle(true)
                                        Layout.topMargin: 2
                                    }
                                }
                            }
                            PersonList {
                                id: deviceList
                                objectName: "deviceList"
                                visible: others.deviceContent === ContactsOtherLists.List
                                model: others.people
                                page: listPage
                                group: keys
                                Layout.fillWidth: true
                                delegate: PersonRow {
                                    id: deviceRow
                                    required property int index
                                    required property string personId
                                    required calls
                                    objectName: "device-" + personId
                                    width: ListView.view.width
                                    selected: root.otherKind === "device" && root.otherId === personId
                                    keyboardOn: ListView.isCurrentItem && ListView.view.activeFocus
                                    onChosen: {
                                        deviceList.makeCurrent(index);
                                        root.chooseOther("device", personId, name);
                                    }
                                    onCall: number => rowCalling.call(number, deviceRow.name)
                                }
                            }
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

        Controls.ScrollView {
            id: detailScroll
            contentWidth: availableWidth
            contentHeight: detail.implicitHeight
            Layout.fillWidth: true
            Layout.fillHeight: true

            ColumnLayout {
                id: detail
                width: detailScroll.availableWidth
                spacing: 0

                EmptyNote {
                    visible: screen.chosenId === "" && root.otherKind === ""
                    symbol: "person.crop.circle"
                    title: "Choose a contact"
                    line: "Their numbers, email and shared notes show here."
                    Layout.fillWidth: true
                    Layout.topMargin: 22
                }
                EmptyNote {
                    visible: screen.chosenId !== "" && !screen.chosenExists
                    symbol: "person.crop.circle.badge.xmark"
                    title: "This contact was deleted"
                    line: "Someone deleted it, or its last number moved to another contact."
                    identifier: "contactGone"
                    Layout.fillWidth: true
                    Layout.topMargin: 22
                }
                // One pane per chosen person, so its state starts fresh for each.
                Repeater {
                    model: root.otherKind === "coworker" ? [root.otherId] : []
                    delegate: CoworkerPane {
                        required property string modelData
                        name: root.otherName
                        number: modelData
                        coordinator: root.calls
                        session: root.session
                        shell: root.shell
                        Layout.fillWidth: true
                        Layout.leftMargin: 28
                        Layout.rightMargin: 28
                        Layout.topMargin: 22
                        Layout.bottomMargin: 22
                    }
                }
                Repeater {
                    model: root.otherKind === "device" ? [root.otherId] : []
                    delegate: DevicePane {
                        required property string modelData
                        device: root.deviceContacts
                        personId: modelData
                        coordinator: root.calls
                        shell: root.shell
                        Layout.fillWidth: true
                        Layout.leftMargin: 28
                        Layout.rightMargin: 28
                        Layout.topMargin: 22
                        Layout.bottomMargin: 22
                    }
                }
                // One pane per chosen contact, so its state starts fresh for each.
                Repeater {
                    model: screen.shownContactId !== "" ? [screen.shownContactId] : []
                    delegate: ContactPane {
                        required property string modelData
                        contacts: screen.contacts
                        toasts: root.toasts
                        session: root.session
                        contactId: modelData
                        coordinator: root.calls
                        shell: root.shell
                        onEditRequested: root.editing = true
                        onMoveRequested: id => root.movingNumber = id
                        Layout.fillWidth: true
                        Layout.leftMargin: 28
                        Layout.rightMargin: 28
                        Layout.topMargin: 22
                        Layout.bottomMargin: 22
                    }
                }
            }
        }
    }

    Sheet {
        objectName: "contactEditorSheet"
        visible: root.adding || root.editing
        // The keyboard goes to the sheet: its name field first, Tab through its fields.
        focus: true
        closePolicy: Controls.Popup.NoAutoClose
        background: Item {}
        // The editor fills the sheet without a layout around it: a layout kept the editor a
        // closed sheet had taken down, and the next change of the window's size read it.
        contentItem: Item {
            implicitWidth: editorMaker.count > 0 ? editorMaker.itemAt(0).implicitWidth : 0
            implicitHeight: editorMaker.count > 0 ? editorMaker.itemAt(0).implicitHeight : 0
            // Built anew for every presentation, so the draft starts from the store.
            Repeater {
                id: editorMaker
                model: root.adding || root.editing ? 1 : 0
                delegate: ContactEditorSheet {
                    width: parent ? parent.width : 0
                    height: parent ? parent.height : 0
                    contacts: screen.contacts
                    toasts: root.toasts
                    session: root.session
                    shell: root.shell
                    contactId: root.editing ? screen.chosenId : ""
                    onSaved: id => screen.choose(id)
                    onClose: {
                        root.adding = false;
                        root.editing = false;
                    }
                }
            }
        }
    }

    // "Turn on" explains the names from the address book before they are turned on.
    DeviceContactsExplainer {
        deviceSettings: deviceSettings
    }

    Sheet {
        objectName: "moveNumberPopup"
        visible: root.movingNumber !== ""
        closePolicy: Controls.Popup.NoAutoClose
        background: Item {}
        contentItem: Item {
            implicitWidth: moveColumn.implicitWidth
            implicitHeight: moveColumn.implicitHeight
            ColumnLayout {
                id: moveColumn
                Repeater {
                    model: root.movingNumber !== "" ? [root.movingNumber] : []
                    delegate: MoveNumberSheet {
                        required property string modelData
                        contacts: screen.contacts
                        toasts: root.toasts
                        contactId: screen.chosenId
                        numberId: modelData
                        onMoved: id => screen.choose(id)
                        onClose: root.movingNumber = ""
                    }
                }
            }
        }
    }
}
