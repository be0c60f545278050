pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Ostrane.Ui
import Ostrane.Foundation
import Ostrane.Coordinator
import Ostrane.Platform
import Ostrane.Shell
import Ostrane.App

// The window's command menus. The shortcuts live in the bar, so they work while every menu is
// closed; a command that cannot act now is disabled, its shortcut with it.
MenuBar {
    id: bar

    required property QuorvelSession session
    required property MacCallCoordinator calls
    required property MacShell shell
    required property Updates updates

    // The shortcuts hold Ctrl, and Ctrl+Alt for the second set of a command.
    readonly property string newMessageKeys: "Ctrl+N"
    readonly property string jumpToKeys: "Ctrl+K"
    readonly property string answerKeys: "Ctrl+Alt+A"
    readonly property string declineKeys: "Ctrl+Alt+X"
    readonly property string hangUpKeys: "Ctrl+Alt+H"
    readonly property string muteKeys: "Ctrl+/"
    readonly property string makeCallKeys: "Ctrl+Alt+8"

    CommandMenus {
        id: commands
        session: bar.session
        calls: bar.calls
        shell: bar.shell
        updates: bar.updates
    }

    Shortcut {
        sequence: bar.newMessageKeys
        enabled: commands.canCompose
        onActivated: commands.newMessage()
    }
    Shortcut {
        sequence: bar.jumpToKeys
        enabled: commands.canJump
        onActivated: commands.jump()
    }
    Shortcut {
        sequence: bar.answerKeys
        enabled: commands.canAnswer
        onActivated: commands.answer()
    }
    Shortcut {
        sequence: bar.declineKeys
        enabled: commands.canAnswer
        onActivated: commands.decline()
    }
    Shortcut {
        sequence: bar.hangUpKeys
        enabled: commands.canHangUp
        onActivated: commands.hangUp()
    }
    Shortcut {
        sequence: bar.muteKeys
        enabled: commands.canMute
        onActivated: commands.toggleMute()
    }
    Shortcut {
        sequence: bar.makeCallKeys
        enabled: commands.canCall
        onActivated: commands.makeCall()
    }

    background: Rectangle {
        color: Theme.pane
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: Theme.border
        }
    }
    delegate: MenuBarItem {
        id: title
        leftPadding: 10
        rightPadding: 10
        contentItem: Text {
            text: title.text
            font: TypeScale.bodyFont
            color: Theme.ink
            textFormat: Text.PlainText
        }
        background: Rectangle {
            color: title.highlighted ? Theme.selection : "transparent"
            radius: 4
        }
    }

    CommandMenu {
        objectName: "appMenu"
        title: "Ostrane"
        entries: Component {
            CommandEntries {
                CommandItem {
                    objectName: "checkForUpdates"
                    text: "Check for updates…"
                    enabled: commands.canCheckForUpdates
                    onTriggered: commands.checkForUpdates()
                }
            }
        }
    }
    CommandMenu {
        objectName: "fileMenu"
        title: "File"
        entries: Component {
            CommandEntries {
                CommandItem {
                    objectName: "newMessage"
                    text: "New Message"
                    keys: bar.newMessageKeys
                    enabled: commands.canCompose
                    onTriggered: commands.newMessage()
                }
            }
        }
    }
    CommandMenu {
        objectName: "viewMenu"
        title: "View"
        entries: Component {
            CommandEntries {
                CommandItem {
                    objectName: "jumpTo"
                    text: "Jump to…"
                    keys: bar.jumpToKeys
                    enabled: commands.canJump
                    onTriggered: commands.jump()
                }
            }
        }
    }
    CommandMenu {
        objectName: "callsMenu"
        title: "Calls"
        entries: Component {
            CommandEntries {
                CommandItem {
                    objectName: "answer"
                    text: "Answer"
                    keys: bar.answerKeys
                    enabled: commands.canAnswer
                    onTriggered: commands.answer()
                }
                CommandItem {
                    objectName: "decline"
                    text: "Decline"
                    keys: bar.declineKeys
                    enabled: commands.canAnswer
                    onTriggered: commands.decline()
                }
                CommandItem {
                    objectName: "hangUp"
                    text: "Hang up"
                    keys: bar.hangUpKeys
                    enabled: commands.canHangUp
                    onTriggered: commands.hangUp()
                }
                CommandItem {
                    objectName: "mute"
                    text: commands.muteTitle
                    keys: bar.muteKeys
                    enabled: commands.canMute
                    onTriggered: commands.toggleMute()
                }
                KitMenuSeparator {}
                CommandItem {
                    objectName: "makeCall"
                    text: "Make a call"
                    keys: bar.makeCallKeys
                    enabled: commands.canCall
                    onTriggered: commands.makeCall()
                }
            }
        }
    }
    CommandMenu {
        objectName: "helpMenu"
        title: "Help"
        entries: Component {
            CommandEntries {
                CommandItem {
                    objectName: "supportFrom"
                    text: commands.supportTitle
                    enabled: false
                }
                CommandItem {
                    objectName: "callSupport"
                    visible: commands.callSupportTitle !== ""
                    height: visible ? implicitHeight : 0
                    text: commands.callSupportTitle
                    enabled: commands.canCall
                    onTriggered: commands.callSupport()
                }
                CommandItem {
                    objectName: "emailSupport"
                    visible: commands.emailSupportTitle !== ""
                    height: visible ? implicitHeight : 0
                    text: commands.emailSupportTitle
                    onTriggered: commands.emailSupport()
                }
            }
        }
    }
}
