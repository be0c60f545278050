import QtQuick
import Ostrane.App
import Ostrane.Ui

// Shown while the saved session is restored: the launch colour, the logo and a small spinner,
// with no text and no controls, so the window's first frame needs nothing but Qt Quick. Escape
// goes on to sign-in at any time; a restore the server keeps waiting offers "Cancel" as well.
Rectangle {
    id: root
    objectName: "startupScreen"
    color: "#1F5FD0" // LaunchBlue

    required property RootActions actions

    // How long a restore runs before the screen offers "Cancel", in milliseconds.
    readonly property int cancelOfferedAfter: 2000

    StartupLayout {
        id: layout
        width: root.width
        height: root.height
    }

    VectorImage {
        source: "qrc:/Ostrane/App/images/StartupLogo.svg"
        width: layout.logoSide
        height: layout.logoSide
        x: layout.logoCentre.x - width / 2
        y: layout.logoCentre.y - height / 2
        Accessible.ignored: true
    }

    SpinnerSpokes {
        objectName: "startupProgress"
        x: layout.progressCentre.x - width / 2
        y: layout.progressCentre.y - height / 2
        running: root.visible
        Accessible.role: Accessible.Indicator
        Accessible.name: RootTexts.restoring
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
