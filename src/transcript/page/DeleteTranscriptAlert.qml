import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Transcript

// The confirmation before a transcript is deleted for everyone on the account.
Controls.Popup {
    id: alert

    required property TranscriptPageState page

    objectName: "deleteTranscriptAlert"
    visible: page.confirmDelete
    modal: true
    padding: 20
    width: 360
    closePolicy: Controls.Popup.CloseOnEscape
    onClosed: alert.page.confirmDelete = false
    background: ContinuousRectangle { radius: 12; color: Theme.cardFill; borderColor: Theme.hairline }
    contentItem: ColumnLayout {
        spacing: 12
        Text { text: "Delete this transcript?"; font: TypeScale.system(15, Font.DemiBold); color: Theme.ink }
        Text {
            text: "The transcript and its summary are removed for everyone on the account. The recording stays."
            font: TypeScale.system(13)
            color: Theme.inkSoft
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            PillButton { text: "Cancel"; compact: true; onClicked: alert.page.confirmDelete = false }
            PillButton {
                objectName: "confirmDeleteTranscript"
                text: "Delete transcript"
                kind: PillButtonStyle.Danger
                compact: true
                onClicked: { alert.page.confirmDelete = false; alert.page.deleteTranscript() }
            }
        }
    }
}
