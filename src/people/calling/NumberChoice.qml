import QtQuick
import Ostrane.Ui

// One number of a pane's Call chooser: its text with even digits; a click picks it.
KitButton {
    id: choice

    padding: 6
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    contentItem: Text {
        text: choice.text
        font: TypeScale.monospacedDigits(TypeScale.bodyFont)
        color: Theme.ink
        textFormat: Text.PlainText
    }
}
