import QtQuick
import Ostrane.Ui

// The 1-point line along the bottom edge of a bar.
Rectangle {
    anchors.left: parent.left
    anchors.right: parent.right
    anchors.bottom: parent.bottom
    height: 1
    color: Theme.line
}
