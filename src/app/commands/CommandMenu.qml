import QtQuick
import Ostrane.Ui

// One menu of the menu bar, in the kit's colours (light and dark alike).
KitMenu {
    topPadding: 4
    bottomPadding: 4
}
