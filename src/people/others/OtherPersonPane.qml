import QtQuick
import QtQuick.Layouts
import Ostrane.Ui

// The pane of a chosen coworker or address-book person: the name, who it is and its number.
ColumnLayout {
    id: pane

    required property string name
    required property string line
    required property string detail

    objectName: "otherPersonPane"
    spacing: 18

    ContinuousRectangle {
        radius: 10
        color: Theme.card
        borderColor: Theme.border
        Layout.fillWidth: true
        implicitHeight: header.implicitHeight + 32
        RowLayout {
            id: header
            anchors.fill: parent
            anchors.margins: 16
            spacing: 12
            Avatar {
                name: pane.name
                size: 52
            }
            ColumnLayout {
                spacing: 2
                Layout.fillWidth: true
                Text {
                    objectName: "contactName"
                    text: pane.name
                    font: TypeScale.pageTitleFont
                    color: Theme.ink
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
                Text {
                    text: pane.line
                    font: TypeScale.bodyFont
                    color: Theme.inkSoft
                    textFormat: Text.PlainText
                }
            }
        }
    }
    Text {
        visible: pane.detail !== ""
        text: pane.detail
        font: TypeScale.monospacedDigits(TypeScale.bodyFont)
        color: Theme.ink
        textFormat: Text.PlainText
    }
}
