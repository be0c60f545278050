import QtQuick
import QtQuick.Controls as Controls
import Ostrane.Ui

// A divider between groups of a KitMenu's commands.
Controls.MenuSeparator {
    topPadding: 4
    bottomPadding: 4
    contentItem: Rectangle {
        implicitWidth: 188
        implicitHeight: 1
        color: Theme.border
    }
}
