import QtQuick
import QtQuick.Layouts
import Ostrane.Ui

// One block of the detail pane under a separator line.
ColumnLayout {
    default property alias content: inner.data
    property alias gap: inner.spacing

    Layout.fillWidth: true
    Layout.topMargin: 14
    spacing: 0

    Rectangle {
        height: 1
        color: Theme.border
        Layout.fillWidth: true
    }
    ColumnLayout {
        id: inner
        spacing: 3
        Layout.fillWidth: true
        Layout.topMargin: 14
        Layout.bottomMargin: 2
    }
}
