import QtQuick
import QtQuick.Layouts
import Ostrane.Ui

// One card of settings rows: the rows stacked without spacing on a rounded surface.
ContinuousRectangle {
    id: root

    default property alias rows: column.data

    radius: 10
    color: Theme.surface
    borderColor: Theme.line
    implicitHeight: column.implicitHeight
    Layout.fillWidth: true

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 0
    }
}
