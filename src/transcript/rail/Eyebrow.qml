import QtQuick
import Ostrane.Ui

// A section title of the rail, upper-cased; read as written.
Text {
    property string title

    text: title.toUpperCase()
    font: TypeScale.tracked(TypeScale.system(11, Font.DemiBold), 0.8)
    color: Theme.inkSoft
    Accessible.name: title
}
