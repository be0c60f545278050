import QtQuick
import QtQuick.Layouts
import Ostrane.Ui

// The header card of a coworker's or address-book person's pane: avatar, name, who it is, and
// the Call button, whose press the pane handles.
ContinuousRectangle {
    id: header

    required property string name
    required property string line
    property bool callEnabled: true
    readonly property Item callButton: call

    signal callPressed()

    radius: 10
    color: Theme.card
    borderColor: Theme.border
    implicitHeight: row.implicitHeight + 32

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12
        Avatar {
            name: header.name
            size: 52
        }
        ColumnLayout {
            spacing: 2
            Layout.fillWidth: true
            Text {
                objectName: "contactName"
                text: header.name
                font: TypeScale.pageTitleFont
                color: Theme.ink
                textFormat: Text.PlainText
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Text {
                text: header.line
                font: TypeScale.bodyFont
                color: Theme.inkSoft
                textFormat: Text.PlainText
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
        }
        PillButton {
            id: call
            objectName: "callContact"
            text: "Call"
            symbol: "phone.fill"
            kind: PillButtonStyle.Positive
            compact: true
            enabled: header.callEnabled
            Layout.leftMargin: 8
            onClicked: header.callPressed()
        }
    }
}
