import QtQuick
import Ostrane.Phone

// Mute (Unmute while muted) of the call screen's controls, in every layout.
StageButton {
    id: root

    // The call bar's reading of the call (CallDockState.bar), and its actions.
    required property var reading
    required property CallDockState dock

    identifier: "mute"
    symbol: root.reading.muted ? "mic.slash" : "mic"
    title: root.reading.muted ? "Unmute" : "Mute"
    on: root.reading.muted
    enabled: root.reading.canMute
    onClicked: root.dock.toggleMute(root.reading.id)
}
