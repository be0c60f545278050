import QtQuick
import QtQuick.Layouts
import Ostrane.Ui

// A titled group of the settings window: the title above, the rows on one panel.
ColumnLayout {
    id: root

    property string title
    default property alias content: rows.data

    spacing: 8

    Text {
        text: root.title
        font: TypeScale.sectionFont
        color: MacStyle.secondary
        textFormat: Text.PlainText
        leftPadding: 4
        Layout.fillWidth: true
    }

    Rectangle {
        color: MacStyle.panel
        radius: 10
        border.color: MacStyle.line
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
