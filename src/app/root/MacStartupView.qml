import QtQuick
import Ostrane.App
import Ostrane.Foundation
import Ostrane.Startup
import Ostrane.Ui

// The start-up screen's actions, over its drawing (the window's StartupLook): Escape goes on to
// sign-in at any time; a restore the server keeps waiting offers "Cancel" as well, and one that
// waits for the person to unlock the keyring says so, over "Cancel", at once. The drawing is made
// before any QML, so its spinner is named to assistive technology here.
Item {
    id: root
    objectName: "startupActions"

    required property RootActions actions
    required property QuorvelSession session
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

    // The session is read only once the person answers the keyring's own window. Made only then:
    // the first frame holds no text.
    Loader {
        id: keyringWait
        active: root.session.waitingForKeyring
        x: layout.progressCentre.x - width / 2
        y: layout.progressCentre.y + 24
        sourceComponent: Text {
            objectName: "startupKeyringWait"
            width: 320
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: SignInWords.waitingForKeyring
            textFormat: Text.PlainText
            font: TypeScale.system(12)
            color: Qt.rgba(1, 1, 1, 0.85)
        }
    }

    Loader {
        id: cancel
        active: root.session.waitingForKeyring
        x: layout.progressCentre.x - width / 2
        y: keyringWait.item ? keyringWait.y + keyringWait.height + 12 : layout.progressCentre.y + 24
        Component.onCompleted: setSource("StartupCancel.qml", {
            actions: root.actions
        })
    }

    Shortcut {
        sequence: "Escape"
        onActivated: root.actions.cancelRestore()
    }
}
