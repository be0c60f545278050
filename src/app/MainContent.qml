import QtQuick
import Ostrane.App
import Ostrane.Startup

// What the app puts in its window (a StartupWindow, shown first by the launcher): the start-up
// screen's actions, and once the window's first frame is on screen, the menu bar, the root view
// and the updater's window (WindowContent), made behind the start-up screen after the app's fonts
// are set up. A window that opens on another screen (an update that blocks) is made whole at once.
Item {
    id: main

    required property WindowEnvironment environment
    required property StartupWindow window
    // The window has drawn its first frame already (the launcher's).
    property bool drawn: false
    readonly property bool starting: environment.rootState.screen === RootGate.Startup

    Binding {
        target: main.window
        property: "starting"
        value: main.starting
    }

    Binding {
        target: main.window
        property: "progressName"
        value: RootWords.restoring
    }

    Connections {
        target: main.window

        function onClosing(close) {
            close.accepted = main.environment.mayCloseWindow();
        }

        // A pop-up that closes gives the keyboard back to the window's content item, and the
        // content below keeps the item that had it (as in an application window).
        function onActiveFocusItemChanged() {
            if (main.window.activeFocusItem === main.window.contentItem && content.item)
                content.focus = true;
        }
    }

    Shortcut {
        sequence: "Ctrl+Q" // Quit's standard key on the Linux desktops
        context: Qt.ApplicationShortcut
        onActivated: main.environment.quit()
    }

    AfterFirstFrame {
        id: firstFrame
        window: main.window
        waits: main.starting
        drawn: main.drawn
    }

    Loader {
        id: content
        parent: main.window.contentItem
        anchors.fill: parent
        focus: true
        active: firstFrame.reached
        Component.onCompleted: setSource("WindowContent.qml", {
            environment: main.environment
        })
    }

    // Over the start-up screen's drawing while the saved session is restored.
    Loader {
        parent: main.window.contentItem
        anchors.fill: parent
        z: 2
        active: main.starting
        Component.onCompleted: setSource("root/MacStartupView.qml", {
            actions: main.environment.actions,
            session: main.environment.session,
            window: main.window
        })
        onLoaded: main.environment.rootState.noteShown("startupScreen")
    }
}
