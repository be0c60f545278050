import QtQuick
import QtQuick.Controls
import Ostrane.Ui

// One menu of the menu bar, in the kit's colours (light and dark alike).
Menu {
    topPadding: 4
    bottomPadding: 4
    background: Rectangle {
        implicitWidth: 220
        color: Theme.raised
        border.color: Theme.border
        radius: 6
    }
}
