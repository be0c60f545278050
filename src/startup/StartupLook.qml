import QtQuick
import Ostrane.Startup

// The start-up screen's drawing: the launch colour, the logo and a small spinner, with no text
// and no controls.
Rectangle {
    id: look
    objectName: "startupScreen"
    color: "#1F5FD0" // LaunchBlue

    // What the spinner says to assistive technology; the app names it once it is loaded.
    property string progressName

    StartupLayout {
        id: layout
        width: look.width
        height: look.height
    }

    VectorImage {
        source: "qrc:/Ostrane/Startup/StartupLogo.svg"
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
        running: look.visible
        Accessible.role: Accessible.Indicator
        Accessible.name: look.progressName
    }
}
