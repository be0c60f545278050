import QtQuick
import Ostrane.Ui

// One symbol of the kit's icon set, named as the screens name it ("phone.fill").
Text {
    id: root

    property string name
    property real size: 13

    text: Symbols.glyph(name)
    font: TypeScale.symbol(size)
    color: Theme.ink
    textFormat: Text.PlainText
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    Accessible.ignored: true
}
