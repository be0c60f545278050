import QtQuick
import Ostrane.App

// The main window's content after its first frame: the menu bar above the root view, and the
// updater's window while the updater asks for it.
Item {
    id: content

    required property WindowEnvironment environment

    CommandMenuBar {
        id: menuBar
        anchors.left: parent.left
        anchors.right: parent.right
        session: content.environment.session
        calls: content.environment.calls
        shell: content.environment.shell
        updates: content.environment.updates
    }

    RootView {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: menuBar.bottom
        anchors.bottom: parent.bottom
        focus: true
        environment: content.environment
    }

    Loader {
        active: content.environment.updates?.showing ?? false
        Component.onCompleted: setSource("update/UpdateWindow.qml", {
            updates: content.environment.updates
        })
    }
}
