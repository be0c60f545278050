import QtQuick
import QtQuick.Layouts
import Ostrane.Ui

// A titled group of the settings page: the title above, the rows without spacing on one panel.
ColumnLayout {
    id: root

    property string title
    default property alias content: rows.data

    spacing: 8

    Text {
        text: root.title
        font: TypeScale.system(15, Font.DemiBold)
        color: Theme.text
        textFormat: Text.PlainText
        leftPadding: 2
        Accessible.role: Accessible.Heading
        Accessible.name: text
        Layout.fillWidth: true
    }

    PanelBackground {
        radius: 14
        implicitHeight: rows.implicitHeight
        implicitWidth: rows.implicitWidth
        Layout.fillWidth: true

        ColumnLayout {
            id: rows
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 0
        }
    }
}
