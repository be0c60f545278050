import QtQuick
import QtQuick.Layouts
import Ostrane.Ui

// The bold, centred title of a gate card.
Text {
    Layout.fillWidth: true
    horizontalAlignment: Text.AlignHCenter
    wrapMode: Text.Wrap
    textFormat: Text.PlainText
    font: TypeScale.system(17, Font.Bold)
    color: Theme.text
}
