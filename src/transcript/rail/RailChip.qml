import QtQuick
import Ostrane.Ui

// A coloured tag of the rail: plain, caller side, business side, good, bad or mixed.
ContinuousRectangle {
    id: chip

    property string words
    property string tone: "plain"

    radius: 10
    implicitWidth: label.implicitWidth + 16
    implicitHeight: 20
    color: tone === "external" || tone === "mixed" ? Theme.amberWash
         : tone === "business" ? Theme.current.color(Theme.Accent, 0.14)
         : tone === "good" ? Theme.current.color(Theme.Green, 0.12)
         : tone === "bad" ? Theme.redWash : Theme.fillSubtle
    Text {
        id: label
        anchors.centerIn: parent
        text: chip.words
        font: TypeScale.system(11.5, Font.DemiBold)
        textFormat: Text.PlainText
        color: chip.tone === "external" || chip.tone === "mixed" ? Theme.amber
             : chip.tone === "business" ? Theme.accent
             : chip.tone === "good" ? Theme.green
             : chip.tone === "bad" ? Theme.red : Theme.inkMuted
    }
}
