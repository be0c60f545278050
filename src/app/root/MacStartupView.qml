import QtQuick
import Ostrane.App
import Ostrane.Startup

// The start-up screen's actions, over its drawing (the window's StartupLook): Escape goes on to
// sign-in at any time; a restore the server keeps waiting offers "Cancel" as well. The drawing is
// made before any QML, so its spinner is named to assistive technology here.
Item {
    id: root
    objectName: "startupActions"

    required property RootActions actions
    required property StartupWindow window

    // How long a restore runs before the screen offers "Cancel", in milliseconds.
    readonly property int cancelOfferedAfter: 2000

    StartupLayout {
        id: layout
        width: root.width
        height: root.height
    }

    Item {
        objectName: "startupProgressName"
        x: layout.progressCentre.x - width / 2
        y: layout.progressCentre.y - height / 2
        width: 16 // the drawing's spinner
        height: 16
        Accessible.role: Accessible.Indicator
        Accessible.name: root.window.progressName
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
