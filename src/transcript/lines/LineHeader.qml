import QtQuick
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Transcript

// A speech line's speaker, its time (which plays from the line's start) and "Both talking".
GridLayout {
    id: header

    required property TranscriptPageState page
    required property int lineIndex
    required property string speaker
    required property color tone
    required property string timeText
    required property real startSeconds
    required property bool overlap
    property bool vertical: true

    flow: vertical ? GridLayout.TopToBottom : GridLayout.LeftToRight
    rows: vertical ? 3 : 1
    columns: vertical ? 1 : 3
    rowSpacing: 3
    columnSpacing: 8

    Row {
        spacing: 7
        Rectangle { width: 8; height: 8; radius: 4; color: header.tone; anchors.verticalCenter: parent.verticalCenter }
        Text {
            text: header.speaker
            font: TypeScale.system(13, Font.DemiBold)
            color: header.tone
            textFormat: Text.PlainText
        }
    }
    KitButton {
        objectName: "lineTime-" + header.lineIndex
        Accessible.name: "Play from " + header.timeText
        implicitWidth: time.implicitWidth
        implicitHeight: time.implicitHeight
        onClicked: header.page.playMoment(header.startSeconds)
        contentItem: Text {
            id: time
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
