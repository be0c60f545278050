pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls as Controls
import Ostrane.Ui
import Ostrane.Transcript

// A line's words, flowed into rows: coloured as said, being said or still to come, marked as
// find hits, a removed card number as a grey chip; a click plays from the word. To assistive
// technologies the line is one button that plays from its start.
WordFlow {
    id: flow

    required property TranscriptPageState page
    required property string speaker
    required property string timeText
    required property real startSeconds
    required property var words
    required property var wordKinds
    required property var wordStarts
    required property var wordStates
    required property var hits

    objectName: "lineWords"
    spacing: 4
    lineSpacing: 5

    Accessible.role: Accessible.Button
    Accessible.name: speaker + " at " + timeText
    // The words are what the line says; the hint follows them, as the desktop has no hint.
    Accessible.description: words.join(" ") + "\nPlays from here"
    Accessible.onPressAction: flow.page.playMoment(flow.startSeconds)

    Repeater {
        model: flow.words
        Item {
            id: word
            required property int index
            required property string modelData
            readonly property int kind: flow.wordKinds[index] ?? 0
            readonly property int playState: flow.wordStates[index] ?? 2
            readonly property int hit: flow.hits[index] ?? 0
            readonly property bool removed: kind === TranscriptLinesModel.RemovedWord
            readonly property bool unsure: kind === TranscriptLinesModel.UnsureWord
            readonly property string help: removed ? "Detected card numbers are removed from the transcript"
                                                   : unsure ? "Low confidence. Check the recording." : ""

            // A word takes the room of its text; its highlight reaches 2 points into the gaps.
            implicitWidth: label.implicitWidth + (removed ? 18 : 0)
            implicitHeight: removed ? 22 : label.implicitHeight + 2
            Accessible.ignored: true
            Controls.ToolTip.text: help
            Controls.ToolTip.visible: help !== "" && pointer.hovered
            Controls.ToolTip.delay: 700

            ContinuousRectangle {
                x: word.removed ? 0 : -2
                width: parent.width - 2 * x
                height: parent.height
                radius: word.removed ? 11 : 4
                color: word.removed ? Theme.fillSubtle
                     : word.hit === TranscriptLinesModel.SelectedHit ? Theme.amber
                     : word.hit === TranscriptLinesModel.OtherHit ? Theme.amberWash
                     : word.playState === 1 ? Theme.current.color(Theme.Accent, 0.14) : "transparent"
            }
            Text {
                id: label
                objectName: "word"
                anchors.centerIn: parent
                text: word.modelData
                textFormat: Text.PlainText
                font: word.removed ? TypeScale.system(12, Font.DemiBold) : TypeScale.system(15)
                color: word.removed ? Theme.inkSoft
                     : word.hit === TranscriptLinesModel.SelectedHit ? Theme.pageFill
                     : word.hit === TranscriptLinesModel.OtherHit ? Theme.amber
                     : word.playState === 0 ? Theme.ink : word.playState === 1 ? Theme.accent : Theme.inkFaint
            }
            DashedLine {
                objectName: "unsureUnderline"
                visible: word.unsure
                x: label.x
                y: label.y + label.baselineOffset + 2
                width: label.width
                dash: 1
                gap: 2
                color: Theme.inkFaint
            }
            HoverHandler { id: pointer }
            TapHandler {
                onTapped: flow.page.playMoment(flow.wordStarts[word.index] ?? 0)
            }
        }
    }
}
