import QtQuick
import Ostrane.Ui

// The large End call of the call stage: the label in white on a red capsule that dims while
// pressed; the whole capsule takes clicks.
KitButton {
    id: control

    readonly property color labelColor: "white"

    text: "End call"
    leftPadding: 28
    rightPadding: 28
    topPadding: 0
    bottomPadding: 0
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: 48
    radius: height / 2
    fill: Theme.current.color(Theme.RedFill, control.pressed ? 0.85 : 1)
    // The capsule itself dims; no wash over it, and it keeps its size.
    tint: "transparent"
    scale: 1
    Accessible.name: text

    contentItem: Item {
        implicitWidth: label.implicitWidth
        implicitHeight: label.implicitHeight

        Row {
            id: label
            anchors.centerIn: parent
            spacing: 7
            Symbol {
                anchors.verticalCenter: parent.verticalCenter
                name: "phone.down.fill"
                size: 15.5
                color: control.labelColor
            }
            Text {
                objectName: "endCallLabel"
                anchors.verticalCenter: parent.verticalCenter
                text: control.text
                font: TypeScale.system(15.5, Font.DemiBold)
                color: control.labelColor
                textFormat: Text.PlainText
            }
        }
    }
}
