pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Transcript

// A titled list of the rail: commitments, suggested next steps or details.
ColumnLayout {
    id: section

    required property TranscriptPageState page
    property string title
    property RailRowsModel rows
    property bool details: false

    spacing: 6
    Layout.fillWidth: true
    Accessible.name: title

    Eyebrow { title: section.title }
    Repeater {
        model: section.rows
        RowLayout {
            id: row
            required property int index
            required property string text
            required property string detail
            required property string chip
            required property string tone
            required property real seconds
            required property string symbol
            required property string copy
            spacing: 10
            Layout.fillWidth: true
            Layout.topMargin: 6
            ContinuousRectangle {
                visible: section.details
                radius: 10
                color: Theme.fillSubtle
                implicitWidth: 34
                implicitHeight: 34
                Symbol { anchors.centerIn: parent; name: row.symbol; size: 13; color: Theme.inkSoft }
            }
            ColumnLayout {
                spacing: 3
                Layout.fillWidth: true
                RowLayout {
                    spacing: 8
                    Layout.fillWidth: true
                    RailChip { visible: !section.details && row.chip !== ""; words: row.chip; tone: row.tone }
                    Text {
                        text: row.text
                        font: TypeScale.system(13.5, section.details ? Font.DemiBold : Font.Normal)
                        color: Theme.ink
                        wrapMode: Text.Wrap
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                    }
                }
                Text {
                    visible: row.detail !== ""
                    text: row.detail
                    font: TypeScale.system(11.5)
                    color: Theme.inkSoft
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                }
            }
            MomentChip { visible: row.seconds >= 0; seconds: Math.max(0, row.seconds); page: section.page }
            RoundIconButton {
                visible: row.copy !== ""
                objectName: "copyDetail-" + row.chip
                size: 26
                symbol: "doc.on.doc"
                title: "Copy " + row.copy.toLowerCase()
                onClicked: section.page.copyText(row.copy, row.text)
            }
        }
    }
}
