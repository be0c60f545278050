pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Phone

// How others dial into the user's conference line: each bridge number with the extension to
// enter after it, the participant PIN and the code coworkers dial from any phone.
ColumnLayout {
    id: root

    required property CallSideState side

    objectName: "joinDetails"
    spacing: 8

    Text {
        visible: !root.side.hasLine
        text: "Your conference line’s numbers show here."
        font: TypeScale.system(12.5)
        color: Theme.inkSecondary
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    Repeater {
        model: root.side.hasLine ? root.side.dialIns : null
        delegate: ColumnLayout {
            id: dialIn
            required property string dialInId
            required property string text

            spacing: 1
            Layout.fillWidth: true
            Text {
                text: "Dial in"
                font: TypeScale.system(11.5)
                color: Theme.inkSecondary
                textFormat: Text.PlainText
            }
            TextEdit {
                objectName: "dialIn-" + dialIn.dialInId
                text: dialIn.text
                readOnly: true
                selectByMouse: true
                font: TypeScale.monospacedDigits(TypeScale.system(13.5))
                color: Theme.ink
                selectionColor: Theme.current.color(Theme.Accent, 0.35)
                textFormat: TextEdit.PlainText
            }
        }
    }
    ColumnLayout {
        visible: root.side.hasLine
        spacing: 1
        Text {
            text: "Participant PIN"
            font: TypeScale.system(11.5)
            color: Theme.inkSecondary
            textFormat: Text.PlainText
        }
        TextEdit {
            objectName: "participantPin"
            text: root.side.participantPin
            readOnly: true
            selectByMouse: true
            font: TypeScale.monospacedDigits(TypeScale.system(13.5))
            color: Theme.ink
            selectionColor: Theme.current.color(Theme.Accent, 0.35)
            textFormat: TextEdit.PlainText
        }
    }
    Text {
        objectName: "coworkersDial"
        visible: root.side.hasLine
        text: root.side.coworkersLine
        font: TypeScale.system(12.5)
        color: Theme.inkSecondary
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
}
