pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Calls

// The "Summary and transcript" card of the detail pane: the stage of the call's transcript,
// its summary and a short excerpt, and the way into the page of the call.
ColumnLayout {
    id: section

    required property TranscriptCard card

    signal open()

    readonly property bool summaryShown: card.stage === "summarizing" || card.stage === "summarized" || card.stage === "noSummary"

    objectName: "transcriptSection"
    spacing: 8

    SectionLabel { title: "Summary and transcript" }

    Text {
        visible: section.card.stage === "off"
        text: "Call transcripts aren’t turned on for this account."
        font: TypeScale.system(13)
        color: Theme.inkSoft
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    RowLayout {
        visible: section.card.stage === "offer"
        Layout.fillWidth: true
        Text {
            text: "Detected card numbers are removed from the transcript."
            font: TypeScale.system(13)
            color: Theme.inkSoft
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        PillButton {
            objectName: "transcribeCall"
            text: section.card.busy ? "Asking…" : "Transcribe call"
            kind: PillButtonStyle.Primary
            compact: true
            enabled: !section.card.busy
            onClicked: section.card.transcribe()
        }
    }
    RowLayout {
        visible: section.card.stage === "transcribing" || (section.summaryShown && !section.card.loaded)
        spacing: 10
        Spinner { size: 16 }
        Text {
            text: section.card.stage === "transcribing" ? "Transcribing this call…" : "Loading the summary…"
            font: TypeScale.system(13)
            color: Theme.inkSoft
        }
    }
    Text {
        visible: section.card.stage === "failed"
        text: section.card.failureText
        font: TypeScale.system(13)
        color: Theme.red
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    PillButton {
        visible: section.card.stage === "failed" && section.card.canRetryFailure
        text: "Try again"
        compact: true
        enabled: !section.card.busy
        onClicked: section.card.transcribe()
    }

    ColumnLayout {
        visible: section.summaryShown && section.card.loaded
        spacing: 10
        Layout.fillWidth: true
        Text {
            objectName: "transcriptTitle"
            visible: section.card.stage === "summarized"
            text: section.card.title
            font: TypeScale.system(15, Font.DemiBold)
            color: Theme.ink
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            Layout.fillWidth: true
        }
        Text {
            visible: section.card.stage === "summarized" && section.card.factsLine !== ""
            text: section.card.factsLine
            font: TypeScale.system(13)
            color: Theme.inkSoft
            textFormat: Text.PlainText
        }
        Text {
            visible: section.card.stage === "summarized" && section.card.summaryText !== ""
            text: section.card.summaryText
            font: TypeScale.system(13)
            color: Theme.ink
            wrapMode: Text.Wrap
            lineHeight: 1.15
            textFormat: Text.PlainText
            Layout.fillWidth: true
        }
        ContinuousRectangle {
            visible: section.card.stage === "summarized" && section.card.followUpText !== ""
            radius: 8
            color: Theme.amberWash
            Layout.fillWidth: true
            implicitHeight: followText.implicitHeight + 16
            Text {
                id: followText
                x: 10
                y: 8
                width: parent.width - 20
                text: section.card.followUpText
                font: TypeScale.system(13)
                color: Theme.amber
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
            }
        }
        ContinuousRectangle {
            visible: section.card.excerptTexts.length > 0
            radius: 8
            color: Theme.fillPanel
            Layout.fillWidth: true
            implicitHeight: excerpt.implicitHeight + 24
            ColumnLayout {
                id: excerpt
                x: 12
                y: 12
                width: parent.width - 24
                spacing: 8
                Repeater {
                    model: section.card.excerptTexts
                    ColumnLayout {
                        required property int index
                        required property string modelData
                        id: excerptLine
                        readonly property color tone: section.card.excerptExternal[index] ? Theme.amber : Theme.accent
                        spacing: 2
                        Layout.fillWidth: true
                        Row {
                            spacing: 5
                            Rectangle { width: 5; height: 5; radius: 2.5; color: excerptLine.tone; anchors.verticalCenter: parent.verticalCenter }
                            Text { text: section.card.excerptSpeakers[excerptLine.index] ?? ""; font: TypeScale.system(11.5, Font.DemiBold); color: excerptLine.tone; textFormat: Text.PlainText }
                            Text { text: section.card.excerptTimes[excerptLine.index] ?? ""; font: TypeScale.monospacedDigits(TypeScale.system(11.5)); color: Theme.inkSoft }
                        }
                        Text {
                            text: parent.modelData
                            font: TypeScale.system(13)
                            color: Theme.ink
                            wrapMode: Text.Wrap
                            maximumLineCount: 3
                            elide: Text.ElideRight
                            textFormat: Text.PlainText
                            Layout.fillWidth: true
                        }
                    }
                }
            }
        }
        Flow {
            spacing: 10
            Layout.fillWidth: true
            PillButton {
                objectName: "openTranscript"
                text: "Open transcript"
                symbol: "arrow.right"
                compact: true
                onClicked: section.open()
            }
            Text {
                height: 28
                verticalAlignment: Text.AlignVCenter
                text: section.card.statusText
                font: TypeScale.system(13)
                color: Theme.inkSoft
            }
            PillButton {
                visible: section.card.canRetrySummary
                text: "Try again"
                compact: true
                enabled: !section.card.busy
                onClicked: section.card.transcribe()
            }
        }
    }
    Text {
        visible: section.card.error !== ""
        text: section.card.error
        font: TypeScale.system(12.5)
        color: Theme.red
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        Layout.fillWidth: true
    }
}
