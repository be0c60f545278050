import QtQuick
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Playback

// Play, pause and the progress of one item of the pane's player; "Plays here." while another
// item (or none) is loaded.
RowLayout {
    id: playback

    required property VoicemailPlayer player
    required property string key
    required property string identifier
    /// Starts the item (the pane knows its source).
    signal play()

    readonly property bool current: player.playingID === key
    spacing: 10

    RoundIconButton {
        objectName: playback.identifier
        size: 30
        kind: PillButtonStyle.Primary
        symbol: playback.player.loadingID === playback.key ? "hourglass"
              : playback.current && playback.player.playing ? "pause.fill" : "play.fill"
        title: playback.current && playback.player.playing ? "Pause" : "Play"
        onClicked: playback.play()
    }
    RowLayout {
        visible: playback.current
        spacing: 8
        Layout.fillWidth: true
        WaveformView {
            peaks: playback.player.peaks
            progress: playback.player.duration > 0 ? playback.player.position / playback.player.duration : 0
            onSeek: fraction => playback.player.seek(fraction)
            Layout.fillWidth: true
            Layout.preferredHeight: 24
        }
        Text {
            text: playback.player.positionText
            font: TypeScale.monospacedDigits(TypeScale.system(11.5))
            color: Theme.inkSoft
        }
    }
    Text {
        visible: !playback.current
        text: "Plays here."
        font: TypeScale.system(12.5)
        color: Theme.inkSoft
        Layout.fillWidth: true
    }
}
