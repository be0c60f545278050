pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Foundation
import Ostrane.Messaging
import Ostrane.Coordinator
import Ostrane.Shell
import Ostrane.Phone
import Ostrane.Conversations

// The Messages section: the list column (title, search, number picker, filter chips, threads)
// beside the open thread; or, for an account without texting, the note that says so. The
// new-message sheet shows while the shell asks for it.
Item {
    id: root

    required property QuorvelSession session
    required property MacShell shell
    property MessagingStore messaging: null
    property MacCallCoordinator calls: null

    objectName: "messagesView"

    MessagesScreenState {
        id: screen
        session: root.session
        shell: root.shell
        store: root.messaging
    }
    Component.onCompleted: screen.start()
    Component.onDestruction: screen.stop()

    Rectangle {
        anchors.fill: parent
        color: Theme.page
    }

    ColumnLayout {
        visible: !screen.available
        anchors.fill: parent
        spacing: 0
        PageHeader {
            title: "Messages"
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.topMargin: 18
        }
        StateNote {
            symbol: "bubble.left.and.bubble.right"
            title: "Texting isn’t on for this account"
            line: screen.offLine
            identifier: "messagingOff"
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
    }

    RowLayout {
        visible: screen.available && root.messaging !== null
        anchors.fill: parent
        spacing: 0

        Rectangle {
            color: Theme.sidebar
            Layout.preferredWidth: 318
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
                        text: "Messages"
                        font: TypeScale.tracked(TypeScale.system(22, Font.DemiBold), -0.45)
                        color: Theme.ink
                        Layout.fillWidth: true
                    }
                    RoundIconButton {
                        objectName: "newMessage"
                        symbol: "square.and.pencil"
                        title: "New message"
                        size: 28
                        onClicked: screen.compose()
                    }
                }
                InputCapsule {
                    symbol: "magnifyingglass"
                    height: 30
                    Layout.fillWidth: true
                    Layout.preferredHeight: 30
                    Layout.leftMargin: 20
                    Layout.rightMargin: 14
                    Layout.topMargin: 12
                    PlainTextField {
                        id: searchField
                        objectName: "messagesSearch"
                        placeholderText: "Search messages"
                        maximumCharacters: 100
                        Accessible.name: "Search messages"
                        text: root.messaging ? root.messaging.search : ""
                        onTextEdited: root.messaging.search = searchField.text
                        Layout.fillWidth: true
                    }
                }
                PopUpButton {
                    objectName: "numberPicker"
                    visible: screen.showsNumberPicker
                    name: "Number"
                    choices: screen.numberChoices
                    selection: screen.numberSelection
                    onChosen: value => screen.chooseNumber(value)
                    Layout.maximumWidth: 318 - 34
                    Layout.leftMargin: 20
                    Layout.rightMargin: 14
                    Layout.topMargin: 8
                }
                Item {
                    visible: screen.showsChips
                    implicitHeight: chips.implicitHeight + 9
                    Layout.fillWidth: true
                    ChipTabs {
                        id: chips
                        objectName: "messageViews"
                        x: 20
                        y: 8
                        items: {
                            const values = []
                            for (const chip of screen.chips)
                                values.push(chip.value)
                            return values
                        }
                        selection: screen.view
                        label: view => screen.chips.find(chip => chip.value === view).label
                        count: view => screen.chips.find(chip => chip.value === view).count
                        onChosen: view => screen.chooseView(view)
                    }
                    Rectangle {
                        anchors.bottom: parent.bottom
                        width: parent.width
                        height: 1
                        color: Theme.line
                    }
                }
                ThreadListView {
                    store: root.messaging
                    session: root.session
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                }
            }
        }
        Rectangle {
            color: Theme.line
            Layout.preferredWidth: 1
            Layout.fillHeight: true
        }
        ThreadPaneView {
            store: root.messaging
            session: root.session
            calls: root.calls
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
    }

    SheetPresenter {
        presented: root.shell.composing
        onDismissed: root.shell.composing = false
        sheet: NewMessageSheet {
            store: root.messaging
            onClosed: root.shell.composing = false
        }
    }
}
