pragma ComponentBehavior: Bound
import QtQuick
import Ostrane.Ui


// The waveform of a recording as bars, the played part in the accent colour. A click seeks to
// its point; a drag seeks where it is released (nothing moves while dragging). Without peaks
// it is a thin line across its width.
Item {
    id: wave

    property var peaks: []
    /// 0 to 1.
    property real progress: 0

    signal seek(real fraction)

    implicitHeight: 24
    objectName: "waveform"
    Accessible.role: Accessible.Slider
    Accessible.name: "Playback position"

    Rectangle {
        visible: wave.peaks.length === 0
        anchors.verticalCenter: parent.verticalCenter
        width: wave.width
        height: 2
        color: Theme.controlFill
    }
    Row {
        anchors.fill: parent
        spacing: 1
        Repeater {
            model: wave.peaks
            Rectangle {
                required property int index
                required property real modelData
                width: Math.max(1, (wave.width - wave.peaks.length) / wave.peaks.length)
                height: Math.max(2, modelData * wave.height)
                y: (wave.height - height) / 2
                radius: 1
                color: wave.progress >= index / wave.peaks.length ? Theme.accent : Theme.controlFill
            }
        }
    }
    MouseArea {
        anchors.fill: parent
        onReleased: mouse => wave.seek(Math.max(0, Math.min(1, mouse.x / width)))
    }
}
