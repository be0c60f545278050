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

    RowLayout {
        spacing: 12
        Layout.fillWidth: true

        StatusDot {
            color: Theme.greenBright
        }
        ColumnLayout {
            spacing: 1
            Layout.fillWidth: true

            Text {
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
        Item {
            Layout.minimumWidth: 8
        }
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
