import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Transcript

// A speech line's speaker, its time (which plays from the line's start) and "Both talking".
GridLayout {
    id: header

    required property TranscriptPageState page
    required property int lineIndex
    required property string speaker
    required property bool external
    required property string timeText
    required property real startSeconds
    required property bool overlap
    property bool vertical: true

    flow: vertical ? GridLayout.TopToBottom : GridLayout.LeftToRight
    rows: vertical ? 3 : 1
    columns: vertical ? 1 : 3
    rowSpacing: 3
    columnSpacing: 8

    SpeakerName {
        label: header.speaker
        external: header.external
        maximumWidth: header.vertical ? 140 : 0
    }
    KitButton {
        id: time
        objectName: "lineTime-" + header.lineIndex
        Accessible.name: "Play from " + header.timeText
        Controls.ToolTip.text: Accessible.name
        Controls.ToolTip.visible: hovered
        Controls.ToolTip.delay: 700
        implicitWidth: timeLabel.implicitWidth
        implicitHeight: timeLabel.implicitHeight
        onClicked: header.page.playMoment(header.startSeconds)
        contentItem: Text {
            id: timeLabel
            text: header.timeText
            font: TypeScale.monospacedDigits(TypeScale.system(12.5))
            color: Theme.inkSoft
        }
    }
    ContinuousRectangle {
        visible: header.overlap
        radius: 9
        implicitWidth: both.implicitWidth + 14
        implicitHeight: 18
        color: Theme.amberWash
        Text { id: both; anchors.centerIn: parent; text: "Both talking"; font: TypeScale.system(11, Font.DemiBold); color: Theme.amber }
    }
}
