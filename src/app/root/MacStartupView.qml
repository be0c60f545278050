import QtQuick
import QtQuick.Controls
import Ostrane.App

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

    BusyIndicator {
        objectName: "startupProgress"
        width: 22
        height: 22
        x: layout.progressCentre.x - width / 2
        y: layout.progressCentre.y - height / 2
        running: root.visible
        palette.dark: "white"
        Accessible.name: RootTexts.restoring
    }
}
