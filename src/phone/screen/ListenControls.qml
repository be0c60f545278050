pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Coordinator
import Ostrane.Phone

// The controls of a listen session on the call screen: Mute, the listen modes and Audio, with
// who hears the person under them.
ColumnLayout {
    id: layout

    required property CallScreenState screen
    required property CallDockState dock
    required property CallControlsState controls
    required property MacCallCoordinator coordinator
    // The call bar's reading of the call (CallDockState.bar).
    required property var reading
    // The side of a control.
    required property real size
    // The audio popover is open.
    required property bool devicesShown
    // The room between the controls of the row.
    required property real gap
    // The Mute of these controls, where the keyboard starts.
    readonly property alias mute: listenMute

    signal devicesToggled
    signal devicesClosed

    objectName: "listenControls"
    spacing: 12

    Row {
        spacing: layout.gap
        Layout.alignment: Qt.AlignHCenter
        MuteTile {
            id: listenMute
            reading: layout.reading
            dock: layout.dock
            size: layout.size
        }
        ListenModes {
            controls: layout.controls
            size: layout.size
            labelled: true
            spacing: layout.gap
        }
        AudioTile {
            coordinator: layout.coordinator
            size: layout.size
            open: layout.devicesShown && parent.visible
            onClicked: layout.devicesToggled()
            onClosed: layout.devicesClosed()
        }
    }
    Text {
        objectName: "listenModeDetail"
        text: layout.screen.whoHearsYou
        font: TypeScale.system(12.5)
        color: Theme.inkSecondary
        textFormat: Text.PlainText
        Layout.alignment: Qt.AlignHCenter
    }
}
