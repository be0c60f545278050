import QtQuick
import Ostrane.Ui

// The chrome of every line of the call dock: its fill, the padding around the content, and a
// hairline along the top edge. The content goes inside; the row takes its height.
Rectangle {
    id: root

    default property alias content: holder.data

    implicitHeight: holder.childrenRect.height + 20
    color: "transparent"

    Item {
        id: holder
        x: 24
        y: 10
        width: parent.width - 48
        height: childrenRect.height
    }
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 1
        color: Theme.border
    }
}
