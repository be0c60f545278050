import QtQuick
import Ostrane.Ui

// A filter chip; the caller decides `selected`. A `symbol` ("slider.horizontal.3") stands
// before the text.
KitButton {
    id: control

    property bool selected: false
    property string symbol

    font: TypeScale.weighted(TypeScale.controlFont, ChipStyle.fontWeight(selected))
    leftPadding: 11
    rightPadding: 11
    topPadding: 0
    bottomPadding: 0
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: 28
    radius: 8
    fill: Theme.current.color(ChipStyle.chipFill(selected))
    tint: Theme.ink
    borderColor: Theme.border
    Accessible.name: text
    Accessible.selected: selected

    contentItem: Item {
        implicitWidth: label.x + label.implicitWidth
        implicitHeight: label.implicitHeight

        Symbol {
            id: mark
            anchors.verticalCenter: parent.verticalCenter
            visible: control.symbol !== ""
            name: control.symbol
            size: 11
            color: label.color
        }
        Text {
            id: label
            x: mark.visible ? mark.implicitWidth + 5 : 0
            width: parent.width - x
            height: parent.height
            text: control.text
            font: control.font
            color: Theme.current.color(ChipStyle.chipText(control.selected))
            textFormat: Text.PlainText
            maximumLineCount: 1
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
        }
    }
}
