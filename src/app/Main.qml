pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Ostrane.App

ApplicationWindow {
    id: window
    objectName: "main"
    title: "Ostrane"
    width: 1180
    height: 760
    minimumWidth: 820
    minimumHeight: 560
    visible: true

    required property WindowEnvironment environment

    onClosing: close => close.accepted = window.environment.mayCloseWindow()

    Shortcut {
        sequence: "Ctrl+Q" // Quit's standard key on the Linux desktops
        context: Qt.ApplicationShortcut
        onActivated: window.environment.quit()
    }

    menuBar: CommandMenuBar {
        session: window.environment.session
        calls: window.environment.calls
        shell: window.environment.shell
        updates: window.environment.updates
    }

    RootView {
        anchors.fill: parent
        environment: window.environment
    }

    // The updater's window is made while the updater asks for it.
    Loader {
        active: window.environment.updates?.showing ?? false
        Component.onCompleted: setSource("update/UpdateWindow.qml", {
            updates: window.environment.updates
        })
    }
}
