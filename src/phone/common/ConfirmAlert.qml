import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ostrane.Ui

// A confirmation before a step that cannot be taken back: a title, an optional message, and
// Cancel beside the destructive button. Escape cancels.
Sheet {
    id: root

    property string title
    property string message
    property string confirmTitle
    // The identifiers of the two buttons.
    property string confirmName
    property string cancelName

    signal confirmed()

    closePolicy: Popup.CloseOnEscape
    background: null

    contentItem: ContinuousRectangle {
        implicitWidth: 340
        implicitHeight: layout.implicitHeight + 40
        radius: 12
        color: Theme.raised
        borderColor: Theme.border

        ColumnLayout {
            id: layout
            x: 20
            y: 20
            width: parent.width - 40
            spacing: 16

            Text {
                text: root.title
                font: TypeScale.headlineFont
                color: Theme.ink
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Text {
                visible: root.message !== ""
                text: root.message
                font: TypeScale.system(13)
                color: Theme.inkSoft
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            RowLayout {
                spacing: 8
                Layout.fillWidth: true
                Item {
                    Layout.fillWidth: true
                }
                PillButton {
                    objectName: root.cancelName
                    text: "Cancel"
                    onClicked: root.close()
                }
                PillButton {
                    objectName: root.confirmName
                    text: root.confirmTitle
                    kind: PillButtonStyle.Danger
                    onClicked: {
                        root.close()
                        root.confirmed()
                    }
                }
            }
        }
    }
}
