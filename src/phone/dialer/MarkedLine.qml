import QtQuick
import Ostrane.Ui

// A text cut around the part that matched the typed text: the matched part in the primary
// colour and semibold, the rest in the secondary colour.
Row {
    id: root

    property string before
    property string marked
    property string after
    property font font: TypeScale.system(13)

    Text {
        text: root.before
        font: root.font
        color: Theme.inkSoft
        textFormat: Text.PlainText
    }
    Text {
        text: root.marked
        font: TypeScale.weighted(root.font, Font.DemiBold)
        color: Theme.ink
        textFormat: Text.PlainText
    }
    Text {
        text: root.after
        font: root.font
        color: Theme.inkSoft
        textFormat: Text.PlainText
    }
}
