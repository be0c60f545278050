pragma ComponentBehavior: Bound
import QtQuick
import Ostrane.Ui

// The first members of a conference room as overlapping avatars, each ringed in the dock's
// colour so that the one on top stands apart. Decoration only: hidden from accessibility.
Row {
    id: root

    // At most three names, in the room's order ("You" for the user's own leg).
    required property list<string> names

    spacing: -8
    Accessible.ignored: true

    Repeater {
        model: root.names
        Item {
            id: entry
            required property string modelData
            implicitWidth: 28
            implicitHeight: 28

            Avatar {
                anchors.fill: parent
                name: entry.modelData
                size: 28
            }
            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: "transparent"
                border.width: 2
                border.color: Theme.sidebar
            }
        }
    }
}
