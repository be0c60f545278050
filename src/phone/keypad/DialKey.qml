import QtQuick
import Ostrane.Ui

// One round key of a keypad: the key's label, and under it its letters. Keys of 60 points or
// more keep that line (blank without letters) so every label sits alike; smaller keys without
// letters have none. Hovering washes it like every kit button.
KitButton {
    id: control

    property string key
    property string letters
    property real size: 52

    implicitWidth: size
    implicitHeight: size
    padding: 0
    radius: size / 2
    fill: Theme.fill
    tint: Theme.ink
    Accessible.name: key

    // The label (and its letters) sit in the middle of the round key, whatever its size.
    contentItem: Item {
        Column {
            anchors.centerIn: parent
            spacing: 1
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: control.key
                font: TypeScale.system(control.size * 0.35)
                color: Theme.ink
                textFormat: Text.PlainText
            }
            Text {
                visible: control.letters !== "" || control.size >= 60
                anchors.horizontalCenter: parent.horizontalCenter
                text: control.letters === "" ? " " : control.letters
                font: TypeScale.tracked(TypeScale.system(9, Font.DemiBold), 1)
                color: Theme.inkSoft
                textFormat: Text.PlainText
            }
        }
    }
}
