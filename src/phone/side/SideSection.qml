import QtQuick
import QtQuick.Layouts
import Ostrane.Ui

// One section of the call screen's side column: its content padded, a rule along its foot.
// `padded` false leaves the padding to the content (the contact's rows run edge to edge).
Item {
    id: root

    default property alias content: column.data
    property bool padded: true

    implicitHeight: column.implicitHeight + (padded ? 28 : 0) + 1
    Layout.fillWidth: true

    ColumnLayout {
        id: column
        x: root.padded ? 16 : 0
        y: root.padded ? 14 : 0
        width: parent.width - (root.padded ? 32 : 0)
        spacing: 0
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.line
    }
}
