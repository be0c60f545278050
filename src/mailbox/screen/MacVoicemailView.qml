pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Foundation
import Ostrane.Contacts
import Ostrane.Voicemail
import Ostrane.Coordinator
import Ostrane.Shell
import Ostrane.People
import Ostrane.OwnLine
import Ostrane.Mailbox

// The Voicemail section: the title with the inbox picker, the state note, the messages under
// one heading per day, and the hint at the foot.
Item {
    id: root

    required property QuorvelSession session
    required property MacShell shell
    required property MacToasts toasts
    property MacCallCoordinator coordinator: null
    /// The window's shared contacts and voicemail store, when it has them.
    property ContactsStore contacts: null
    property VoicemailStore voicemail: null
    property DeviceContacts deviceContacts: null

    objectName: "voicemailView"

    VoicemailScreenState {
        id: screen
        session: root.session
        shell: root.shell
        toasts: root.toasts
        coordinator: root.coordinator
        contacts: root.contacts
        device: root.deviceContacts
        store: root.voicemail
    }
    Component.onCompleted: screen.start()
    Component.onDestruction: screen.stop()

    // Naming a caller from a row's menu: the shared naming state and its sheets.
    CallerNamingState {
        id: naming
        contacts: root.contacts
        session: root.session
        toasts: root.toasts
    }
    CallerNamingSheets {
        naming: naming
    }
    Connections {
        target: screen
        function onCallerNamingRequested(kind: int, number: string, callerID: string) {
            naming.number = number
            naming.callerID = callerID
            if (kind === VoicemailScreenState.Name)
                naming.nameNumber()
            else if (kind === VoicemailScreenState.Rename)
                naming.rename()
            else
                naming.askRemove()
        }
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.page
    }

    Controls.ScrollView {
        id: scroller
        anchors.fill: parent
        contentWidth: availableWidth
        Controls.ScrollBar.vertical.policy: Controls.ScrollBar.AsNeeded

        ColumnLayout {
            id: column
            x: 24
            y: 16
            width: Math.min(760, scroller.availableWidth - 48)
            spacing: 20

            PageHeader {
                title: "Voicemail"
                Layout.fillWidth: true
                PopUpButton {
                    objectName: "inboxPicker"
                    visible: screen.showsPicker
                    name: "Inbox"
                    choices: screen.inboxChoices
                    selection: screen.store.inbox
                    onChosen: value => screen.chooseInbox(value)
                }
            }

            ColumnLayout {
                visible: screen.note === VoicemailScreenState.Error
                spacing: 8
                Text {
                    objectName: "loadError"
                    text: screen.errorText
                    font: TypeScale.bodyFont
                    color: Theme.danger
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                PillButton {
                    objectName: "tryAgain"
                    text: "Try again"
                    compact: true
                    onClicked: screen.reload()
                }
            }
            Text {
                objectName: "loadingMessages"
                visible: screen.note === VoicemailScreenState.Loading
                text: "Loading messages…"
                font: TypeScale.bodyFont
                color: Theme.inkSoft
                textFormat: Text.PlainText
            }
            EmptyNote {
                objectName: "caughtUp"
                visible: screen.note === VoicemailScreenState.Empty
                symbol: "checkmark.circle"
                title: "You’re all caught up"
                line: "New voicemail messages appear here."
                Layout.fillWidth: true
            }

            Repeater {
                model: screen.days
                ColumnLayout {
                    id: day
                    required property string title
                    required property VoicemailRowsModel rows
                    objectName: "voicemailDay"
                    spacing: 12
                    Layout.fillWidth: true

                    Text {
                        objectName: "dayTitle"
                        text: day.title
                        font: TypeScale.weighted(TypeScale.headlineFont, Font.Medium)
                        color: Theme.ink
                        textFormat: Text.PlainText
                    }
                    ContinuousRectangle {
                        radius: 10
                        color: Theme.card
                        borderColor: Theme.border
                        clip: true
                        implicitHeight: dayRows.implicitHeight
                        Layout.fillWidth: true
                        Column {
                            id: dayRows
                            width: parent.width
                            Repeater {
                                model: day.rows
                                VoicemailRow {
                                    screen: screen
                                    width: dayRows.width
                                }
                            }
                        }
                    }
                }
            }

            Text {
                objectName: "voicemailHint"
                visible: screen.hasMessages
                text: "Playing a message doesn’t change it. Mark it as heard when you’re done."
                font: TypeScale.captionFont
                color: Theme.inkSoft
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Item {
                Layout.preferredHeight: 4
            }
        }
    }

    BlockCallerAlert {
        number: screen.blocking
        session: root.session
        toasts: root.toasts
        onDone: screen.blocking = ""
    }
}
