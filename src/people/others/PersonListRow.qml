import QtQuick
import QtQuick.Layouts
import Ostrane.Ui

// One coworker or address-book person of the Contacts lists: avatar, name, detail and a
// trailing extension; a click chooses it.
Rectangle {
    id: row

    required property string personId
    required property string name
    required property string detail
    required property string trailing
    required property string spoken
    /// Joined with the key into the row's identifier ("coworker-", "device-").
    property string prefix
    property bool selected: false

    signal chosen(string personId)

    objectName: prefix + personId
    implicitHeight: 48
    color: selected ? Theme.current.color(Theme.Accent, 0.14) : (area.containsMouse ? Theme.fillSubtle : "transparent")
    Accessible.role: Accessible.Button
    Accessible.name: (spoken !== "" ? spoken : name) + (detail !== "" ? ", " + detail : "")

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
        Text {
            text: row.trailing
            visible: row.trailing !== ""
            font: TypeScale.monospacedDigits(TypeScale.detailFont)
            color: Theme.inkSoft
            textFormat: Text.PlainText
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: row.chosen(row.personId)
    }
}
