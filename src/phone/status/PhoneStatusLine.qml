import QtQuick
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Phone

// The status line over the dial field while calling is on: incoming calls, the line this
// computer calls as, the audio settings and the turn-off, with the warnings under them.
ColumnLayout {
    id: root

    required property PhoneStatusLineState status

    // The audio button asks the pane for its "Audio and alerts" sheet.
    signal audioSettings()

    objectName: "phoneStatusLine"
    spacing: 6

    // The status beside its buttons while the row has room for its words; where it has not (a
    // narrow window), the buttons go under it rather than cut the words short.
    GridLayout {
        id: head

        readonly property real wordsWidth: Math.ceil(Math.max(incomingLine.implicitWidth, callingAs.implicitWidth))
        readonly property bool stacked: dot.implicitWidth + 12 + wordsWidth + 8 + buttons.implicitWidth > root.width

        columns: stacked ? 1 : 2
        columnSpacing: 8
        rowSpacing: 8
        Layout.fillWidth: true

        RowLayout {
            spacing: 12
            Layout.fillWidth: true

            StatusDot {
                id: dot
                color: Theme.greenBright
            }
            ColumnLayout {
                spacing: 1
                Layout.fillWidth: true

                Text {
                    id: incomingLine
                    objectName: "incomingLine"
                    visible: text !== ""
                    text: root.status.incoming
                    font: TypeScale.bodyStrongFont
                    color: Theme.ink
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                Text {
                    id: callingAs
                    objectName: "callingAs"
                    visible: text !== ""
                    text: root.status.callingAs
                    font: TypeScale.monospacedDigits(TypeScale.detailFont)
                    color: Theme.inkSoft
                    textFormat: Text.PlainText
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
            }
        }
        RowLayout {
            id: buttons
            spacing: 12
            Layout.alignment: head.stacked ? Qt.AlignLeft : Qt.AlignRight
            Layout.leftMargin: head.stacked ? dot.implicitWidth + 12 : 0

            PillButton {
                objectName: "audioAndAlerts"
                text: "Audio and alerts"
                symbol: "slider.horizontal.3"
                compact: true
                onClicked: root.audioSettings()
            }
            PillButton {
                objectName: "turnOffCalling"
                text: root.status.turnOffTitle
                compact: true
                enabled: !root.status.turningOff
                onClicked: root.status.turnOff()
            }
        }
    }
    Text {
        objectName: "microphoneWarning"
        visible: text !== ""
        text: root.status.microphoneWarning
        font: TypeScale.system(12)
        color: Theme.amber
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    Text {
        objectName: "statusError"
        visible: text !== ""
        text: root.status.error
        font: TypeScale.system(12)
        color: Theme.red
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
}
