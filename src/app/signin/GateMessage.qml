import QtQuick
import QtQuick.Layouts
import Ostrane.Ui

// A centred line of secondary text on a sign-in card.
Text {
    Layout.fillWidth: true
    horizontalAlignment: Text.AlignHCenter
    wrapMode: Text.Wrap
    textFormat: Text.PlainText
    font: TypeScale.bodyFont
    color: Theme.secondary
}
