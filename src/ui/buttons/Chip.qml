import QtQuick
import Ostrane.Ui

// A filter chip; the caller decides `selected`.
KitButton {
    id: control

    property bool selected: false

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

    contentItem: Text {
        text: control.text
        font: control.font
        color: Theme.current.color(ChipStyle.chipText(control.selected))
        textFormat: Text.PlainText
        maximumLineCount: 1
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
    }
}
