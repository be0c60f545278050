pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Transcript

// The recording card: the speakers' names beside the waveform lanes, and the controls: play,
// ten-second skips, the clock, the speeds, hold skipping, the scrub hint and the download.
ColumnLayout {
    id: bar

    required property TranscriptPageState page

    spacing: 16

    RowLayout {
        spacing: 16
        Layout.fillWidth: true

        Column {
            visible: bar.page.speakerLabels.length > 0
            Layout.preferredWidth: 150
            Layout.alignment: Qt.AlignTop
            // Level with the lanes, under the pins when there are any.
            topPadding: lanes.areaTop
            Repeater {
                model: bar.page.speakerLabels
                Item {
                    id: nameSlot
                    required property int index
                    required property string modelData
                    width: 150
                    height: lanes.lanesHeight / Math.max(1, bar.page.speakerLabels.length)
                    SpeakerName {
                        anchors.verticalCenter: parent.verticalCenter
                        label: nameSlot.modelData
                        external: bar.page.speakerExternal[nameSlot.index] ?? false
                        maximumWidth: 150
                    }
                }
            }
        }

        PlayerLanes {
            id: lanes
            page: bar.page
            Layout.fillWidth: true
        }
    }

    RowLayout {
        spacing: 10
        Layout.fillWidth: true
        // Short of room, the controls run past the card rather than widening the lanes above.
        Layout.minimumWidth: 0

        RoundIconButton {
            objectName: "playCall"
            size: 44
            kind: PillButtonStyle.Primary
            enabled: bar.page.hasRecording
            symbol: bar.page.player.loading ? "hourglass" : bar.page.player.playing ? "pause.fill" : "play.fill"
            title: (bar.page.player.playing ? "Pause" : "Play") + " recording of call with " + bar.page.title
            onClicked: bar.page.togglePlayback()
        }
        RoundIconButton {
            objectName: "back10"
            size: 32
            symbol: "gobackward.10"
            title: "Back 10 seconds"
            onClicked: bar.page.skip(-10)
        }
        RoundIconButton {
            objectName: "forward10"
            size: 32
            symbol: "goforward.10"
            title: "Forward 10 seconds"
            onClicked: bar.page.skip(10)
        }
        PlaybackClock {
            player: bar.page.player
            total: true
            baseFont: TypeScale.system(13, Font.Medium)
            color: Theme.ink
            Layout.minimumWidth: 84
        }
        Row {
            spacing: 4
            Repeater {
                model: bar.page.player.rateLabels
                Chip {
                    required property int index
                    required property string modelData
                    objectName: "speed-" + modelData
                    text: modelData
                    selected: bar.page.player.rateIndex === index
                    Accessible.name: "Speed " + modelData
                    onClicked: bar.page.player.chooseRate(index)
                }
            }
        }
        Row {
            visible: bar.page.player.hasHolds
            spacing: 6
            leftPadding: 6
            SwitchToggle {
                objectName: "skipHold"
                text: "Skip hold music"
                checked: bar.page.player.skipHold
                onToggled: bar.page.player.skipHold = checked
                anchors.verticalCenter: parent.verticalCenter
            }
            Text { text: "Skip hold music"; font: TypeScale.system(13); color: Theme.ink; anchors.verticalCenter: parent.verticalCenter }
        }
        // The hint stands at the trailing end, after at least 8 points of room; it takes what the
        // controls before it leave and is cut short when that is less than its words.
        Text {
            text: "Drag the waveform to scrub"
            font: TypeScale.system(12.5)
            color: Theme.inkSoft
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignRight
            maximumLineCount: 1
            leftPadding: 8
            Layout.fillWidth: true
            Layout.minimumWidth: leftPadding
        }
        RoundIconButton {
            objectName: "downloadRecordingButton"
            visible: bar.page.hasRecording
            size: 32
            symbol: "arrow.down.to.line"
            title: "Download recording"
            onClicked: bar.page.downloadRecording()
        }
    }
}
