import QtQuick
import Ostrane.Ui
import Ostrane.Playback

// The player's position as a clock ("1:23"), or over the recording's length ("1:23 / 4:05")
// with `total`; in the font it is given, with digits of one width.
Text {
    id: clock

    required property TranscriptPlayer player
    property bool total: false
    property font baseFont: TypeScale.system(13)

    objectName: total ? "playbackClock" : ""
    text: total ? player.clockText : player.positionText
    font: TypeScale.monospacedDigits(baseFont)
    textFormat: Text.PlainText
}
