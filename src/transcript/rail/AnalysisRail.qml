pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Transcript

// The written summary of the call: title, category and mood, the summary with its moments,
// the follow-up, commitments, next steps, details, keywords that find, talk time, and the
// note that AI wrote it; one status line while there is none.
ColumnLayout {
    id: rail

    required property TranscriptPageState page

    readonly property bool full: page.railState === "full"

    spacing: 24

    Eyebrow { visible: rail.page.railState !== "none"; title: "Summary" }

    Text {
        visible: rail.page.railState === "onItsWay" || rail.page.railState === "skipped"
        text: rail.page.railState === "skipped" ? "Too short to summarize." : "The summary is on its way."
        font: TypeScale.system(13.5)
        color: Theme.inkSoft
    }
    RowLayout {
        visible: rail.page.railState === "failed"
        spacing: 10
        Text { text: "The summary couldn’t be made."; font: TypeScale.system(13.5); color: Theme.inkSoft }
        PillButton {
            text: "Try again"
            compact: true
            enabled: !rail.page.requesting
            onClicked: rail.page.requestTranscript()
        }
    }

    ColumnLayout {
        visible: rail.full
        spacing: 10
        Layout.fillWidth: true
        Text {
            objectName: "railTitle"
            text: rail.page.railTitle
            font: TypeScale.tracked(TypeScale.system(18, Font.DemiBold), -0.3)
            color: Theme.ink
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            Layout.fillWidth: true
        }
        Row {
            spacing: 6
            RailChip { visible: rail.page.categoryWords !== ""; words: rail.page.categoryWords; tone: "plain" }
            RailChip { visible: rail.page.moodText !== ""; words: rail.page.moodText; tone: rail.page.moodTone }
        }
        Flow {
            spacing: 4
            Layout.fillWidth: true
            Repeater {
                model: rail.page.claims
                Row {
                    required property string text
                    required property real seconds
                    spacing: 4
                    Text {
                        text: parent.text
                        font: TypeScale.system(14)
                        color: Theme.ink
                        wrapMode: Text.Wrap
                        textFormat: Text.PlainText
                        width: Math.min(implicitWidth, rail.width - 60)
                    }
                    MomentChip { visible: parent.seconds >= 0; seconds: parent.seconds; page: rail.page }
                }
            }
        }
    }

    ContinuousRectangle {
        objectName: "followUp"
        visible: rail.full && rail.page.hasFollowUp
        radius: 12
        color: rail.page.followUpNeeded ? Theme.amberWash : Theme.fillPanel
        Layout.fillWidth: true
        implicitHeight: followUp.implicitHeight + 28
        ColumnLayout {
            id: followUp
            x: 16
            y: 14
            width: parent.width - 32
            spacing: 6
            readonly property color tone: rail.page.followUpNeeded ? Theme.amber : Theme.ink
            Row {
                spacing: 5
                Symbol { name: "flag"; size: 11; color: followUp.tone; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    text: rail.page.followUpHeadline.toUpperCase()
                    font: TypeScale.tracked(TypeScale.system(11, Font.Bold), 0.6)
                    color: followUp.tone
                }
            }
            Text {
                visible: rail.page.followUpReason !== ""
                text: rail.page.followUpReason
                font: TypeScale.system(14, Font.DemiBold)
                color: followUp.tone
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                Layout.fillWidth: true
            }
            RowLayout {
                visible: rail.page.followUpDetail !== ""
                spacing: 6
                Layout.fillWidth: true
                Text {
                    text: rail.page.followUpDetail
                    font: TypeScale.system(12.5)
                    color: followUp.tone
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                }
                MomentChip { visible: rail.page.followUpSeconds >= 0; seconds: rail.page.followUpSeconds; page: rail.page }
            }
        }
    }

    RailSection { visible: rail.full && rail.page.commitments.count > 0; title: "Commitments"; rows: rail.page.commitments; page: rail.page }
    RailSection { visible: rail.full && rail.page.suggestions.count > 0; title: "Suggested next steps"; rows: rail.page.suggestions; page: rail.page }
    RailSection { visible: rail.full && rail.page.details.count > 0; title: "Details"; rows: rail.page.details; page: rail.page; details: true }

    ColumnLayout {
        visible: rail.full && rail.page.keywords.length > 0
        spacing: 6
        Layout.fillWidth: true
        Eyebrow { title: "Keywords · press to find" }
        WordFlow {
            spacing: 6
            lineSpacing: 6
            Layout.fillWidth: true
            Layout.topMargin: 2
            Repeater {
                model: rail.page.keywords
                KitButton {
                    required property string modelData
                    id: keyword
                    readonly property bool chosen: rail.page.keywordSelected(modelData) && rail.page.query !== ""
                    objectName: "keyword-" + modelData
                    text: modelData
                    implicitHeight: 26
                    leftPadding: 10
                    rightPadding: 10
                    radius: 13
                    fill: chosen ? Theme.amberWash : Theme.fillSubtle
                    Accessible.selected: chosen
                    onClicked: rail.page.searchFor(chosen ? "" : modelData)
                    contentItem: Text {
                        text: keyword.text
                        font: TypeScale.system(12.5, Font.Medium)
                        color: keyword.chosen ? Theme.amber : Theme.ink
                        textFormat: Text.PlainText
                        verticalAlignment: Text.AlignVCenter
                    }
                }
            }
        }
    }

    ColumnLayout {
        visible: rail.full && rail.page.figures.length === 3
        spacing: 10
        Layout.fillWidth: true
        Eyebrow { title: "Talk time" }
        Row {
            spacing: 12
            Repeater {
                model: rail.page.shares
                Row {
                    required property string text
                    required property string tone
                    spacing: 6
                    Rectangle { width: 8; height: 8; radius: 4; color: parent.tone === "external" ? Theme.amber : Theme.accent; anchors.verticalCenter: parent.verticalCenter }
                    Text { text: parent.text; font: TypeScale.system(12.5); color: Theme.ink; textFormat: Text.PlainText }
                }
            }
        }
        RowLayout {
            spacing: 8
            Layout.fillWidth: true
            Repeater {
                model: ["On hold", "Both talking", "Longest pause"]
                ContinuousRectangle {
                    required property int index
                    required property string modelData
                    id: figure
                    radius: 10
                    color: Theme.fillPanel
                    Layout.fillWidth: true
                    implicitHeight: 54
                    Column {
                        x: 12
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 2
                        Text { text: rail.page.figures[figure.index] ?? ""; font: TypeScale.monospacedDigits(TypeScale.system(16, Font.DemiBold)); color: Theme.ink }
                        Text { text: figure.modelData; font: TypeScale.system(11.5); color: Theme.inkSoft }
                    }
                }
            }
        }
    }

    Text {
        visible: rail.full
        text: rail.page.footer
        font: TypeScale.system(12.5)
        color: Theme.inkSoft
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        Layout.fillWidth: true
    }
}
