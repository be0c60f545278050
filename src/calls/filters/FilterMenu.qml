import QtQuick
import Ostrane.Ui
import Ostrane.Calls

// One chip of the filter row: its title, or its title and the current choice, opening the kit's
// pop-up menu of the filter's choices (and actions).
ChoicePopUp {
    id: chip

    property string title
    property string chosen
    property string identifier

    objectName: identifier
    name: title
    implicitWidth: face.implicitWidth + 20
    implicitHeight: 28
    readonly property string label: chosen === "" ? title : title + ": " + chosen
    Accessible.name: label

    background: ContinuousRectangle {
        radius: 8
        color: chip.chosen !== "" ? Theme.selection : "transparent"
        borderColor: Theme.border
        Rectangle {
            anchors.fill: parent
            radius: 8
            color: Theme.ink
            opacity: chip.hovered ? 0.06 : 0
        }
    }
    contentItem: Item {
        Row {
            id: face
            x: 11
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
            Text {
                text: chip.label
                font: TypeScale.system(13)
                color: Theme.ink
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
            }
            Symbol {
                name: "chevron.up.chevron.down"
                size: 9
                color: Theme.inkSoft
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
