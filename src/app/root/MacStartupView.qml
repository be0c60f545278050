import QtQuick
import Ostrane.App
import Ostrane.Ui

// Shown while the saved session is restored: the launch colour, the logo and a small spinner,
// no text and no controls.
Rectangle {
    id: root
    objectName: "startupScreen"
    color: "#1F5FD0" // LaunchBlue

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

    Spinner {
        objectName: "startupProgress"
        x: layout.progressCentre.x - width / 2
        y: layout.progressCentre.y - height / 2
        running: root.visible
        color: "white"
        Accessible.name: RootTexts.restoring
    }
}
