import QtQuick
import QtQuick.Layouts
import Ostrane.Ui

// The card of a settings sheet: its rows without spacing on the card background.
ContinuousRectangle {
    id: root

    default property alias rows: column.data

    radius: 10
    color: Theme.card
    borderColor: Theme.border
    implicitHeight: column.implicitHeight
    implicitWidth: column.implicitWidth
    Layout.fillWidth: true

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 0
    }
}
