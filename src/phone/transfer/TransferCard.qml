import QtQuick
import Ostrane.Ui

// One row's share of a transfer picker card: the card's surface with its border, rounded only
// at the card's first and last rows, and the divider under every row but the last (indented
// to start under the text).
Item {
    id: root

    required property bool first
    required property bool last

    clip: true

    ContinuousRectangle {
        x: 0
        y: root.first ? 0 : -12
        width: root.width
        height: root.height + (root.first ? 0 : 12) + (root.last ? 0 : 12)
        radius: 10
        color: Theme.surface
        borderColor: Theme.line
    }
    Rectangle {
        visible: !root.last
        x: 64
        y: root.height - 1
        width: root.width - 64
        height: 1
        color: Theme.line
    }
}
