import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Foundation
import Ostrane.Contacts
import Ostrane.Coordinator
import Ostrane.Shell
import Ostrane.OwnLine
import Ostrane.Transcript
import Ostrane.Calls

// The delegates and loaded components below read this file's ids directly (unbound).
// qmllint disable unqualified

// The Calls section: header with the summary and the search, the tabs, the filter row, the
// list of calls with its call-back strip and states, and the detail pane of the selected call
// beside the list (or in a sheet when the window is narrow).
Item {
    id: root

    required property QuorvelSession session
    required property MacShell shell
    required property MacCallCoordinator coordinator
    required property MacToasts toasts
    /// The window's shared contacts and desktop address book, when it has them.
    property ContactsStore contacts: null
    property DeviceContacts deviceContacts: null

    readonly property bool wide: width >= 860
    readonly property bool showsPane: wide && screenState.paneKey !== ""

    objectName: "callsView"

    CallsScreenState {
        id: screenState
        session: root.session
        shell: root.shell
        coordinator: root.coordinator
        toasts: root.toasts
        device: root.deviceContacts
        contacts: root.contacts
    }
    CallFilterBar {
        id: filters
        store: screenState.store
    }
    Component.onCompleted: screenState.start()

    Rectangle {
        anchors.fill: parent
        color: Theme.page
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        PageHeader {
            title: "Calls"
            subtitle: screenState.summaryLine
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.topMargin: 18
            InputCapsule {
                symbol: "magnifyingglass"
                height: 30
                implicitWidth: 236
                PlainTextField {
                    objectName: "callSearch"
                    placeholderText: "Name, number or words said"
                    maximumCharacters: 100
                    text: screenState.search
                    onTextEdited: screenState.search = text
                    Layout.fillWidth: true
                }
            }
        }

        Item {
            Layout.fillWidth: true
            implicitHeight: tabs.implicitHeight + 10
            ChipTabs {
                id: tabs
                objectName: "callViews"
                x: 24
                y: 10
                items: screenState.tabs
                selection: screenState.selectedTab
                label: key => screenState.tabTitle(key)
                count: key => screenState.tabCount(key)
                onChosen: key => screenState.chooseTab(key)
            }
            Rectangle {
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                height: 1
                color: Theme.border
            }
        }

        CallsFilterBar {
            filters: filters
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.topMargin: 12
            Layout.bottomMargin: 12
        }

        // The list, and the detail pane of the open call beside it. Anchors rather than a row
        // layout: a row layout that loses the pane while the window's resize is laying it out
        // keeps the pane's room, and the list would stay narrow on the smaller window.
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            CallsList {
                screen: screenState
                anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
                width: parent.width - (root.showsPane ? pane.width : 0)
            }

            Rectangle {
                id: pane
                objectName: "callDetailPane"
                visible: root.showsPane
                color: Theme.pane
                anchors { right: parent.right; top: parent.top; bottom: parent.bottom }
                width: 372
                Rectangle {
                    anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
                    width: 1
                    color: Theme.border
                }
                // A fresh detail (player, notes, transcript card) for every call shown, made
                // once per change of the screen's pane key.
                Repeater {
                    model: root.showsPane ? [screenState.paneKey] : []
                    CallDetailView {
                        anchors { fill: parent; leftMargin: 1 }
                        screen: screenState
                        session: root.session
                        shell: root.shell
                        toasts: root.toasts
                        contacts: root.contacts
                        onClose: screenState.clearSelection()
                    }
                }
            }
        }
    }

    // Only while the screen is in front: it stays mounted, disabled, under the other screens,
    // and its sheet would cover them.
    SheetPresenter {
        objectName: "callDetailSheet"
        presented: root.enabled && !root.wide && screenState.selectedId !== "" && screenState.reading === null
        implicitWidth: 440
        implicitHeight: 620
        closePolicy: Controls.Popup.CloseOnEscape
        onDismissed: screenState.clearSelection()
        background: ContinuousRectangle {
            radius: 10
            color: Theme.pane
            borderColor: Theme.border
        }
        sheet: CallDetailView {
            inSheet: true
            screen: screenState
            session: root.session
            shell: root.shell
            toasts: root.toasts
            contacts: root.contacts
            onClose: screenState.clearSelection()
        }
    }

    // The page of one call covers the screen while it is open.
    Loader {
        anchors.fill: parent
        active: screenState.reading !== null
        z: 2
        sourceComponent: TranscriptPageView {
            page: screenState.reading
            onClose: screenState.closeTranscript()
        }
    }

    BlockCallerAlert {
        number: screenState.blocking
        session: root.session
        toasts: root.toasts
        onDone: screenState.blocking = ""
    }
}
