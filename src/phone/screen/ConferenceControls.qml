pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Ostrane.Coordinator
import Ostrane.Phone

// The controls of a room on the call screen: Mute, Away, Add and Audio over the room's bar.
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
    // The Mute of these controls, where the keyboard starts.
    readonly property alias mute: conferenceMute

    signal devicesToggled
    signal devicesClosed

    objectName: "conferenceControls"
    spacing: 16

    Row {
        spacing: 18
        Layout.alignment: Qt.AlignHCenter
        MuteTile {
            id: conferenceMute
            reading: layout.reading
            dock: layout.dock
            size: layout.size
        }
        StageButton {
            identifier: "hold"
            symbol: "pause"
            title: "Away"
            size: layout.size
            enabled: layout.reading.canHold
            onClicked: layout.dock.hold(layout.screen.callId)
        }
        StageButton {
            identifier: "addParty"
            symbol: "person.badge.plus"
            title: "Add"
            size: layout.size
            onClicked: layout.screen.addParty()
        }
        AudioTile {
            coordinator: layout.coordinator
            size: layout.size
            open: layout.devicesShown && parent.visible
            onClicked: layout.devicesToggled()
            onClosed: layout.devicesClosed()
        }
    }
    RoomBar {
        controls: layout.controls
        Layout.alignment: Qt.AlignHCenter
    }
}
