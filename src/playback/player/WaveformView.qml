pragma ComponentBehavior: Bound
import QtQuick
import Ostrane.Ui


// The waveform of a recording as bars, played part in the accent colour; a click or drag seeks.
Item {
    id: wave

    property var peaks: []
    /// 0 to 1.
    property real progress: 0

    signal seek(real fraction)

    implicitHeight: 24

    Row {
        anchors.fill: parent
        spacing: 1
        Repeater {
            model: wave.peaks
            Rectangle {
                required property int index
                required property real modelData
                width: Math.max(1, (wave.width - (wave.peaks.length - 1)) / Math.max(1, wave.peaks.length))
                height: Math.max(2, modelData * wave.height)
                anchors.verticalCenter: parent.verticalCenter
                radius: 1
                color: (index + 0.5) / wave.peaks.length <= wave.progress ? Theme.accent : Theme.inkFaint
            }
        }
    }
    MouseArea {
        anchors.fill: parent
        onPressed: mouse => wave.seek(Math.max(0, Math.min(1, mouse.x / width)))
        onPositionChanged: mouse => { if (pressed) wave.seek(Math.max(0, Math.min(1, mouse.x / width))) }
    }
}
