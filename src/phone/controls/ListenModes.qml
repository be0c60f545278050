import QtQuick
import Ostrane.Phone

// A supervisor's listen session: Listen, Whisper and Join; the confirmed mode is on. Pressing
// the mode already on sends it again. `size` is the button's size; `labelled` puts the titles
// under the buttons, as on the call screen.
Row {
    id: root

    required property CallControlsState controls
    property real size: 32
    property bool labelled: false

    spacing: root.labelled ? 22 : 8

    StageButton {
        identifier: "listenMode-listen"
        symbol: "headphones"
        title: "Listen"
        on: root.controls.listenMode === "listen"
        size: root.size
        labelled: root.labelled
        onClicked: root.controls.setListenMode("listen")
    }
    StageButton {
        identifier: "listenMode-whisper"
        symbol: "mic"
        title: "Whisper"
        on: root.controls.listenMode === "whisper"
        size: root.size
        labelled: root.labelled
        onClicked: root.controls.setListenMode("whisper")
    }
    StageButton {
        identifier: "listenMode-join"
        symbol: "person.badge.plus"
        title: "Join"
        on: root.controls.listenMode === "join"
        size: root.size
        labelled: root.labelled
        onClicked: root.controls.setListenMode("join")
    }
}
