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
                Symbol { anchors.centerIn: parent; name: parent.parent.symbol; size: 13; color: Theme.inkSoft }
            }
            ColumnLayout {
                spacing: 3
                Layout.fillWidth: true
                RowLayout {
                    spacing: 8
                    Layout.fillWidth: true
                    RailChip { visible: !section.details && parent.parent.parent.chip !== ""; words: parent.parent.parent.chip; tone: parent.parent.parent.tone }
                    Text {
                        text: parent.parent.parent.text
                        font: TypeScale.system(13.5, section.details ? Font.DemiBold : Font.Normal)
                        color: Theme.ink
                        wrapMode: Text.Wrap
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                    }
                }
                Text {
                    visible: parent.parent.detail !== ""
                    text: parent.parent.detail
                    font: TypeScale.system(11.5)
                    color: Theme.inkSoft
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                }
            }
            MomentChip { visible: parent.seconds >= 0; seconds: Math.max(0, parent.seconds); page: section.page }
            RoundIconButton {
                visible: parent.copy !== ""
                objectName: "copyDetail-" + parent.chip
                size: 26
                symbol: "doc.on.doc"
                title: "Copy " + parent.copy.toLowerCase()
                onClicked: section.page.copyText(parent.copy, parent.text)
            }
        }
    }
}
