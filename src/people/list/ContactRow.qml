import QtQuick
import QtQuick.Layouts
import Ostrane.Ui

// One shared contact of the list: avatar, name and detail line; a click chooses it.
Rectangle {
    id: row

    required property string contactId
    required property string name
    required property string detail
    property bool selected: false

    signal chosen(string contactId)

    objectName: "contact-" + contactId
    implicitHeight: 48
    color: selected ? Theme.current.color(Theme.Accent, 0.14) : (area.containsMouse ? Theme.fillSubtle : "transparent")

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.rightMargin: 14
        spacing: 10
        Avatar {
            name: row.name
            size: 30
        }
        ColumnLayout {
            spacing: 1
            Layout.fillWidth: true
            Text {
                text: row.name
                font: TypeScale.bodyFont
                color: Theme.ink
                textFormat: Text.PlainText
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Text {
                text: row.detail
                visible: row.detail !== ""
                font: TypeScale.detailFont
                color: Theme.inkSoft
                textFormat: Text.PlainText
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: row.chosen(row.contactId)
    }
}
