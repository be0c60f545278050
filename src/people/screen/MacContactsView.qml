pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Foundation
import Ostrane.Shell
import Ostrane.Contacts
import Ostrane.Coordinator
import Ostrane.People

// The Contacts section: the list column (title, Add contact, search, stale-data banner, the
// coworkers, the shared contacts and the names from the address book) beside the pane of the
// chosen person; the editor, the move of a number and the address book's explainer as sheets.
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

        ContactsListColumn {
            screen: screen
            others: others
            deviceSettings: deviceSettings
            calling: rowCalling
            chosenKind: root.otherKind
            chosenId: root.otherId
            onAddRequested: root.adding = true
            onOtherChosen: (kind, id, name) => root.chooseOther(kind, id, name)
            Layout.preferredWidth: 340
            Layout.fillHeight: true
        }
        ContactsPaneColumn {
            screen: screen
            session: root.session
            shell: root.shell
            toasts: root.toasts
            deviceContacts: root.deviceContacts
            calls: root.calls
            otherKind: root.otherKind
            otherId: root.otherId
            otherName: root.otherName
            onEditRequested: root.editing = true
            onMoveRequested: id => root.movingNumber = id
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
    }

    ContactEditorPopup {
        screen: screen
        session: root.session
        shell: root.shell
        toasts: root.toasts
        adding: root.adding
        editing: root.editing
        onFinished: {
            root.adding = false;
            root.editing = false;
        }
    }

    // "Turn on" explains the names from the address book before they are turned on.
    DeviceContactsExplainer {
        deviceSettings: deviceSettings
    }

    MoveNumberPopup {
        screen: screen
        toasts: root.toasts
        numberId: root.movingNumber
        onFinished: root.movingNumber = ""
    }
}
