pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Foundation
import Ostrane.Shell
import Ostrane.App


// The side rail of the main window, 68 points wide: one item per section from Phone to Team
// with its Ctrl-key shortcut, the update check while an updater can run one, Settings and the
// user's avatar with the account popover at the foot. The selection is the shell's.
Item {
    id: root

    required property MacShell shell
    required property QuorvelSession session
    required property RootActions actions
    // Whether the updater can start a check now (the window binds it to the updater's state).
    property bool canCheckForUpdates: false

    signal checkForUpdates()

    objectName: "rail"
    implicitWidth: 68

    RailState {
        id: rail
        shell: root.shell
        session: root.session
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: 52
        anchors.bottomMargin: 14
        spacing: 6

        Repeater {
            model: rail
            delegate: RailItem {
                id: item
                required property string section
                required property string shortcut
                required property string identifier

                objectName: identifier
                title: section
                onClicked: rail.select(section)
                Layout.alignment: Qt.AlignHCenter

                Shortcut {
                    sequence: item.shortcut
                    onActivated: rail.select(item.section)
                }
            }
        }
        Item {
            Layout.fillHeight: true
        }
        RailItem {
            objectName: "checkForUpdates"
            visible: root.canCheckForUpdates
            symbol: "arrow.down.circle"
            title: "Check for updates…"
            selected: false
            onClicked: root.checkForUpdates()
            Layout.alignment: Qt.AlignHCenter
        }
        RailItem {
            objectName: "sectionSettings"
            symbol: "gearshape"
            title: "Settings"
            selected: rail.settingsSelected
            onClicked: rail.select("Settings")
            Layout.alignment: Qt.AlignHCenter

            Shortcut {
                sequence: rail.settingsShortcut
                onActivated: rail.select("Settings")
            }
        }
        AbstractButton {
            id: account
            objectName: "accountMenu"
            implicitWidth: 30
            implicitHeight: 30
            Layout.topMargin: 6
            Layout.alignment: Qt.AlignHCenter
            Accessible.name: "Account"
            ToolTip.text: rail.displayName
            ToolTip.visible: hovered && !popover.visible
            ToolTip.delay: 700
            hoverEnabled: true
            onClicked: popover.visible ? popover.close() : popover.open()

            contentItem: Avatar {
                name: rail.displayName
                size: 30

                Rectangle {
                    anchors.fill: parent
                    radius: width / 2
                    color: "transparent"
                    border.width: 1.5
                    border.color: Theme.page
                }
            }
            background: null
            focusPolicy: Qt.TabFocus

            FocusRing {
                anchors.fill: parent
                controlRadius: width / 2
                shown: account.visualFocus
            }

            Popover {
                id: popover
                x: account.width + 10
                y: account.height - height + 8
                contentItem: AccountPopover {
                    focus: true
                    displayName: rail.displayName
                    companyName: rail.companyName
                    onSignOut: {
                        popover.close()
                        root.actions.signOut()
                    }
                }
            }
        }
    }
}
