pragma ComponentBehavior: Bound
import QtQuick
import Ostrane.Foundation
import Ostrane.Coordinator
import Ostrane.Shell
import Ostrane.Phone

// The controls of a call on the call screen, four to a row: Mute, Hold or Cancel, Keypad,
// Audio, then transfer, merge, add, park, voicemail drop, conference and recording as the call
// offers them.
Grid {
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
    required property QuorvelSession session
    // The company's parked calls, which the park pad shows.
    required property ParkedCallsSource parked
    required property KeypadState keypad
    // The room between the columns.
    required property real gap
    // The keypad popover is open.
    required property bool keypadShown
    // The Mute of these controls, where the keyboard starts.
    readonly property alias mute: gridMute

    signal devicesToggled
    signal devicesClosed
    signal keypadToggled
    signal keypadClosed
    // Transfer was chosen for the call.
    signal transferAsked

    objectName: "gridControls"
    columns: 4
    columnSpacing: layout.gap
    rowSpacing: 14
    horizontalItemAlignment: Grid.AlignHCenter

    MuteTile {
        id: gridMute
        reading: layout.reading
        dock: layout.dock
        size: layout.size
    }
    StageButton {
        identifier: "cancelConsult"
        visible: layout.screen.consulting
        symbol: "arrow.uturn.backward"
        title: "Cancel"
        size: layout.size
        onClicked: layout.controls.cancelConsult()
    }
    StageButton {
        identifier: "hold"
        visible: !layout.screen.consulting
        symbol: "pause"
        title: "Hold"
        size: layout.size
        enabled: layout.reading.canHold
        onClicked: layout.dock.hold(layout.screen.callId)
    }
    StageButton {
        id: keypadButton
        identifier: "keypad"
        symbol: "circle.grid.3x3"
        title: "Keypad"
        size: layout.size
        enabled: layout.reading.canMute
        onClicked: layout.keypadToggled()

        KeypadPopover {
            anchor: keypadButton.button
            below: true
            shown: layout.keypadShown
            keypad: layout.keypad
            onClosed: layout.keypadClosed()
        }
    }
    AudioTile {
        coordinator: layout.coordinator
        size: layout.size
        open: layout.devicesShown && parent.visible
        onClicked: layout.devicesToggled()
        onClosed: layout.devicesClosed()
    }
    StageButton {
        identifier: "completeTransfer"
        visible: layout.screen.consulting
        symbol: "checkmark"
        title: "Complete"
        size: layout.size
        enabled: layout.controls.canHandOver
        onClicked: layout.controls.completeTransfer()
    }
    StageButton {
        identifier: "transfer"
        visible: !layout.screen.consulting
        symbol: "arrow.left.arrow.right"
        title: "Transfer"
        size: layout.size
        enabled: layout.controls.canHandOver
        onClicked: layout.transferAsked()
    }
    StageButton {
        identifier: "mergeCalls"
        visible: !layout.screen.consulting && layout.controls.showsMerge
        symbol: "arrow.triangle.merge"
        title: "Merge"
        size: layout.size
        enabled: layout.controls.canHandOver
        onClicked: layout.controls.merge()
    }
    StageButton {
        identifier: "addParty"
        visible: !layout.screen.consulting && layout.screen.offersAdd && !layout.controls.showsMerge
        symbol: "person.badge.plus"
        title: "Add"
        size: layout.size
        enabled: layout.controls.canHandOver
        onClicked: layout.screen.addParty()
    }
    ParkControl {
        visible: layout.controls.parkSlots > 0
        enabled: layout.controls.canHandOver
        controls: layout.controls
        parked: layout.parked
        tile: layout.size
    }
    VoicemailDropControl {
        visible: !layout.screen.consulting && layout.controls.showsDrop
        enabled: layout.controls.canHandOver
        coordinator: layout.coordinator
        session: layout.session
        callId: layout.screen.callId
        tile: layout.size
    }
    StageButton {
        identifier: "startConference"
        visible: layout.controls.showsConference
        symbol: "person.2"
        title: "Conference"
        size: layout.size
        enabled: layout.controls.canHandOver
        onClicked: layout.controls.startConference("")
    }
    RecordControl {
        visible: form !== CallControlsState.None
        controls: layout.controls
        tile: layout.size
    }
}
