import QtQuick
import Ostrane.Ui

// One of the find bar's small buttons (previous, next, clear); its name is its help text.
KitButton {
    id: button

    property string symbol

    implicitWidth: 20
    implicitHeight: 20
    Accessible.name: objectName
    Symbol {
        anchors.centerIn: parent
        name: button.symbol
        size: 10
        color: Theme.inkSoft
    }
}
