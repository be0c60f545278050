import QtQuick
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Transcript

// One shown line: a hold marker between dashed rules, or the speaker, the time that plays from
// the line's start and the words, coloured by playback and find; as a script row or a bubble.
Item {
    id: row

    required property TranscriptPageState page
    required property int index
    required property bool hold
    required property string speaker
    required property bool external
    required property string timeText
    required property real startSeconds
    required property bool overlap
    required property string holdText
    required property bool active
    required property var words
    required property var wordKinds
    required property var wordStarts
    required property var wordStates
    required property var hits

    readonly property bool chat: page.layout === "chat"

    objectName: hold ? "holdMarker" : "transcriptLine"
    implicitHeight: hold ? holdRow.implicitHeight + 28 : (chat ? bubble.height + 12 : script.implicitHeight + 20)
    Accessible.name: hold ? holdText + ", " + (words[0] ?? "") : ""

    // ---- hold music ----
    RowLayout {
        id: holdRow
        visible: row.hold
        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; leftMargin: 12; rightMargin: 12 }
        spacing: 12
        Dash {}
        ContinuousRectangle {
            radius: 14
            implicitWidth: holdLabel.implicitWidth + 24
            implicitHeight: 28
            color: row.active ? Theme.current.color(Theme.Accent, 0.14) : Theme.fillSubtle
            Row {
                id: holdLabel
                anchors.centerIn: parent
                spacing: 4
                Symbol { name: "music.note"; size: 13; color: row.active ? Theme.accent : Theme.ink; anchors.verticalCenter: parent.verticalCenter }
                Text { text: row.holdText; font: TypeScale.system(13, Font.DemiBold); color: row.active ? Theme.accent : Theme.ink }
            }
        }
        Text {
            text: row.hold ? row.words[0] : ""
            font: TypeScale.system(12.5)
            color: Theme.inkSoft
            textFormat: Text.PlainText
        }
        Dash {}
    }

    // ---- speech, script layout ----
    ContinuousRectangle {
        visible: !row.hold && !row.chat
        anchors.fill: parent
        radius: 12
        color: row.active ? Theme.fillPanel : "transparent"
    }
    RowLayout {
        id: script
        visible: !row.hold && !row.chat
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 12; topMargin: 10 }
        spacing: 16
        LineHeader {
            page: row.page; lineIndex: row.index; speaker: row.speaker; external: row.external; timeText: row.timeText; startSeconds: row.startSeconds; overlap: row.overlap
            Layout.preferredWidth: 140
            Layout.alignment: Qt.AlignTop
            vertical: true
        }
        LineWords {
            page: row.page; speaker: row.speaker; timeText: row.timeText; startSeconds: row.startSeconds
            words: row.words; wordKinds: row.wordKinds; wordStarts: row.wordStarts; wordStates: row.wordStates; hits: row.hits
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
        }
    }

    // ---- speech, chat layout: the caller's side at the left, the business side at the right ----
    ContinuousRectangle {
        id: bubble
        visible: !row.hold && row.chat
        x: row.external ? 6 : row.width - width - 6
        y: 6
        width: Math.min(Math.max(chatHeader.implicitWidth, chatWords.implicitWidth) + 28, row.width - 12 - 96)
        height: chatColumn.implicitHeight + 18
        radius: 18
        color: row.external ? Theme.current.color(Theme.AmberWash, 0.6) : Theme.current.color(Theme.Accent, 0.07)
        borderColor: row.active ? Theme.accent : "transparent"
        borderWidth: 2
        ColumnLayout {
            id: chatColumn
            x: 14
            y: 8
            width: parent.width - 28
            spacing: 4
            LineHeader { id: chatHeader; page: row.page; lineIndex: row.index; speaker: row.speaker; external: row.external; timeText: row.timeText; startSeconds: row.startSeconds; overlap: row.overlap; vertical: false }
            LineWords {
                id: chatWords
                page: row.page; speaker: row.speaker; timeText: row.timeText; startSeconds: row.startSeconds
                words: row.words; wordKinds: row.wordKinds; wordStarts: row.wordStarts; wordStates: row.wordStates; hits: row.hits
                Layout.fillWidth: true
            }
        }
    }
}
