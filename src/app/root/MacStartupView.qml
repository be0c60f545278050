import QtQuick
import Ostrane.App
import Ostrane.Startup

// The start-up screen's actions, over its drawing (the window's StartupLook): Escape goes on to
// sign-in at any time; a restore the server keeps waiting offers "Cancel" as well.
Item {
    id: root
    objectName: "startupActions"

    required property RootActions actions

    // How long a restore runs before the screen offers "Cancel", in milliseconds.
    readonly property int cancelOfferedAfter: 2000

    StartupLayout {
        id: layout
        width: root.width
        height: root.height
    }

    Timer {
        interval: root.cancelOfferedAfter
        running: root.visible && !cancel.active
        onTriggered: cancel.active = true
    }

    Loader {
        id: cancel
        active: false
        x: layout.progressCentre.x - width / 2
        y: layout.progressCentre.y + 24
        Component.onCompleted: setSource("StartupCancel.qml", {
            actions: root.actions
        })
    }

    Shortcut {
        sequence: "Escape"
        onActivated: root.actions.cancelRestore()
    }
}
