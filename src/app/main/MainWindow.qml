import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Phone
import Ostrane.App

// The delegates and loaded components below read this file's ids directly (unbound).
// qmllint disable unqualified

// The main window of a signed-in user: the side rail, and the detail card with the selected
// section's screen (or the call screen) over the kept Calls screen and above the call dock;
// the status strip with the jump field in the band over the card; the incoming panels and the
// quick-jump panel float over everything. Built anew for every signed-in state. What it shows
// follows the shell; it holds no navigation state of its own.
Item {
    id: root

    required property WindowEnvironment environment

    objectName: "mainWindow"

    MainWindowState {
        id: window
        shell: root.environment.shell
        coordinator: root.environment.calls
    }

    // Ctrl+K "Jump to…" is the menu bar's (CommandMenuBar.qml).

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Rail {
            shell: root.environment.shell
            session: root.environment.session
            actions: root.environment.actions
            canCheckForUpdates: root.environment.updates?.canCheck ?? false
            onCheckForUpdates: root.environment.updates?.checkForUpdates()
            Layout.preferredWidth: 68
            Layout.fillHeight: true
        }

        ContinuousRectangle {
            objectName: "detailCard"
            radius: 12
            color: Theme.page
            borderColor: Theme.border
            clip: true
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.topMargin: 44
            Layout.rightMargin: 8
            Layout.bottomMargin: 8

            ColumnLayout {
                anchors.fill: parent
                anchors.margins: 1
                spacing: 0

                Item {
                    Layout.fillWidth: true
                    Layout.fillHeight: true

                    // The Calls screen, once shown, stays mounted under the pane, so it keeps
                    // its search, filters and selection while other screens are in front.
                    ScreenLoader {
                        objectName: "callsLayer"
                        anchors.fill: parent
                        source: window.callsLayer
                        environment: root.environment
                        opacity: window.callsLayerShown ? 1 : 0
                        enabled: window.callsLayerShown
                        Accessible.ignored: !window.callsLayerShown
                    }
                    ScreenLoader {
                        objectName: "sectionPane"
                        anchors.fill: parent
                        source: window.pane
                        environment: root.environment
                    }
                }
                CallDock {
                    coordinator: root.environment.calls
                    shell: root.environment.shell
                    screen: window.callOnScreen
                    session: root.environment.session
                    parked: root.environment.parked
                    Layout.fillWidth: true
                }
            }
        }
    }

    // The status strip in the band above the card; its left end leaves room for the window's
    // own buttons.
    RowLayout {
        objectName: "statusStrip"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.rightMargin: 12
        height: 44
        spacing: 0

        Item {
            Layout.minimumWidth: 84
            Layout.fillWidth: true
        }
        JumpField {
            shell: root.environment.shell
            Layout.minimumWidth: 180
            Layout.maximumWidth: 340
            Layout.fillWidth: true
        }
        Item {
            Layout.minimumWidth: 12
            Layout.fillWidth: true
        }
        StripCluster {
            environment: root.environment
        }
    }

    IncomingOverlay {
        anchors.fill: parent
        coordinator: root.environment.calls
        atBottom: window.callOnScreen
    }

    Loader {
        anchors.fill: parent
        active: root.environment.shell.jumping
        sourceComponent: JumpToView {
            environment: root.environment
        }
    }
}
