import QtQuick
import QtQuick.Controls
import Ostrane.Ui

// The line between groups of commands.
MenuSeparator {
    topPadding: 4
    bottomPadding: 4
    contentItem: Rectangle {
        implicitWidth: 200
        implicitHeight: 1
        color: Theme.border
    }
}
