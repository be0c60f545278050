import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ostrane.Ui

// The confirmation before a hang-up that ends a conference for everyone in it.
Popup {
    id: root

    signal confirmed()

    objectName: "endForEveryone"
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    closePolicy: Popup.CloseOnEscape
    padding: 0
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
                text: "End the conference call for everyone?"
                font: TypeScale.headlineFont
                color: Theme.ink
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
                    objectName: "cancelEnd"
                    text: "Cancel"
                    onClicked: root.close()
                }
                PillButton {
                    objectName: "endForEveryoneButton"
                    text: "End for everyone"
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
