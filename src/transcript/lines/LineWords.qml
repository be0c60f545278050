pragma ComponentBehavior: Bound
import QtQuick
import Ostrane.Ui
import Ostrane.Transcript

// A line's words, flowed into rows: coloured as said, being said or still to come, marked as
// find hits, a removed card number as a grey chip; a click plays from the word.
Flow {
    id: flow

    required property TranscriptPageState page
    required property var words
    required property var wordKinds
    required property var wordStarts
    required property var wordStates
    required property var hits

    // Each word carries 2 px of padding for its highlight: together about one space apart.
    spacing: 1

    Repeater {
        model: flow.words
        Item {
            id: word
            required property int index
            required property string modelData
            readonly property int kind: flow.wordKinds[index] ?? 0
            readonly property int playState: flow.wordStates[index] ?? 0
            readonly property int hit: flow.hits[index] ?? 0
            readonly property bool removed: kind === TranscriptLinesModel.RemovedWord
            implicitWidth: label.implicitWidth + (removed ? 18 : 4)
            implicitHeight: removed ? 22 : label.implicitHeight + 2
            width: implicitWidth
            height: implicitHeight
            ContinuousRectangle {
                anchors.fill: parent
                radius: word.removed ? 11 : 4
                color: word.removed ? Theme.fillSubtle
                     : word.hit === TranscriptLinesModel.SelectedHit ? Theme.amber
                     : word.hit === TranscriptLinesModel.OtherHit ? Theme.amberWash
                     : word.playState === 1 ? Theme.current.color(Theme.Accent, 0.14) : "transparent"
            }
            Text {
                id: label
                anchors.centerIn: parent
                text: word.modelData
                textFormat: Text.PlainText
                font: word.removed ? TypeScale.system(12, Font.DemiBold) : TypeScale.system(15)
                color: word.removed ? Theme.inkSoft
                     : word.hit === TranscriptLinesModel.SelectedHit ? Theme.pageFill
                     : word.hit === TranscriptLinesModel.OtherHit ? Theme.amber
                     : word.playState === 0 ? Theme.ink : word.playState === 1 ? Theme.accent : Theme.inkFaint
            }
            Rectangle {
                visible: word.kind === TranscriptLinesModel.UnsureWord
                anchors { left: label.left; right: label.right; top: label.bottom }
                height: 1
                color: Theme.inkFaint
            }
            MouseArea {
                anchors.fill: parent
                onClicked: flow.page.playMoment(flow.wordStarts[word.index] ?? 0)
            }
        }
    }
}
