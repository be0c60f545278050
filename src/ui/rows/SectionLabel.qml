import QtQuick
import Ostrane.Ui

// The small title over a group of rows.
Text {
    property string title

    text: title
    font: TypeScale.sectionFont
    color: Theme.inkMuted
    textFormat: Text.PlainText
    Accessible.name: title
}
