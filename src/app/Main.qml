import QtQuick
import Ostrane.App

// The main window. Its first frame draws the start-up screen alone, with nothing but Qt Quick:
// the menu bar, the root view and the updater's window are made once that frame is on screen,
// behind the start-up screen, after the app's fonts are set up. A window that opens on another
// screen (an update that blocks) is made whole before its first frame.
Window {
    id: window
    objectName: "main"
    title: "Ostrane"
    width: 1180
    height: 760
    minimumWidth: 820
    minimumHeight: 560
    visible: true

    required property WindowEnvironment environment
    readonly property bool starting: environment.rootState.screen === RootGate.Startup

    onClosing: close => close.accepted = window.environment.mayCloseWindow()
    // A pop-up that closes gives the keyboard back to the window's content item, and the
    // content below keeps the item that had it (as in an application window).
    onActiveFocusItemChanged: {
        if (activeFocusItem === contentItem && content.item)
            content.focus = true;
    }

    Shortcut {
        sequence: "Ctrl+Q" // Quit's standard key on the Linux desktops
        context: Qt.ApplicationShortcut
        onActivated: window.environment.quit()
    }

    AfterFirstFrame {
        id: firstFrame
        window: window
        waits: window.starting
    }

    Loader {
        id: content
        anchors.fill: parent
        focus: true
        active: firstFrame.reached
        Component.onCompleted: setSource("WindowContent.qml", {
            environment: window.environment
        })
    }

    // Over the whole window, the menu bar too, while the saved session is restored.
    Loader {
        anchors.fill: parent
        active: window.starting
        Component.onCompleted: setSource("root/MacStartupView.qml", {
            actions: window.environment.actions
        })
        onLoaded: window.environment.rootState.noteShown(item.objectName)
    }
}
