import QtQuick
import QtQuick.Layouts
import Ostrane.Ui

// A page's title row: title, an optional one-line subtitle, and trailing controls.
RowLayout {
    id: root

    property string title
    property string subtitle
    default property alias trailing: trailingRow.data

    spacing: 8

    RowLayout {
        spacing: 10
        Layout.minimumHeight: 32
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignVCenter

        Text {
            text: root.title
            font: TypeScale.tracked(TypeScale.pageTitleFont, -0.45)
            color: Theme.ink
            textFormat: Text.PlainText
            maximumLineCount: 1
            Layout.alignment: Qt.AlignBaseline
        }
        Text {
            visible: root.subtitle !== ""
            text: root.subtitle
            font: TypeScale.weighted(TypeScale.controlFont, Font.Normal)
            color: Theme.inkSoft
            textFormat: Text.PlainText
            maximumLineCount: 1
            elide: Text.ElideRight
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignBaseline
        }
    }
    Item {
        Layout.minimumWidth: 12
        Layout.preferredWidth: 12
    }
    Row {
        id: trailingRow
        spacing: 8
        Layout.alignment: Qt.AlignVCenter
    }
}
