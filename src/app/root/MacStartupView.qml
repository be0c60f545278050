import QtQuick
import Ostrane.App
import Ostrane.Ui

// Shown while the saved session is restored: the launch colour, the logo, a small spinner and
// "Cancel" (Escape too), which goes on to sign-in when the server keeps the person waiting.
Rectangle {
    id: root
    objectName: "startupScreen"
    color: "#1F5FD0" // LaunchBlue

    required property RootActions actions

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

    KitButton {
        id: cancel
        objectName: "startupCancel"
        x: layout.progressCentre.x - width / 2
        y: layout.progressCentre.y + 24
        padding: 6
        leftPadding: 14
        rightPadding: 14
        radius: height / 2
        fill: Qt.rgba(1, 1, 1, 0.16)
        tint: "white"
        text: RootTexts.cancel
        Accessible.name: text
        onClicked: root.actions.cancelRestore()

        contentItem: Text {
            text: cancel.text
            font: TypeScale.controlFont
            color: "white"
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
        }
    }

    Shortcut {
        sequence: "Escape"
        onActivated: root.actions.cancelRestore()
    }
}
