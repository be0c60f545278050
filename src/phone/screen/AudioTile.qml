import QtQuick
import Ostrane.Coordinator
import Ostrane.Phone

// Audio of the call screen's controls, in every layout: the microphone and speaker choosers in
// a popover under it while `open`.
StageButton {
    id: root

    required property MacCallCoordinator coordinator
    property bool open: false

    // The popover closed by itself (Escape, a click outside).
    signal closed()

    identifier: "audioDevices"
    symbol: "speaker.wave.2"
    title: "Audio"

    DevicesPopover {
        anchor: root.button
        below: true
        shown: root.open
        coordinator: root.coordinator
        onClosed: root.closed()
    }
}
