pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.People

// The contacts a sheet offers to choose one from, on a card: a radio mark, the name and how
// many numbers it has. A click chooses the row; the chosen row stays chosen.
ContinuousRectangle {
    id: root

    required property ContactChoiceModel model
    /// Joined with the contact id into each row's identifier ("moveTo-", "addTo-").
    required property string prefix
    property bool showsAvatar: false
    property real maximumHeight: 300

    signal chosen(string contactId)

    radius: 10
    color: Theme.card
    borderColor: Theme.border
    implicitHeight: Math.min(list.contentHeight, maximumHeight)

    ListView {
        id: list
        anchors.fill: parent
        clip: true
        model: root.model
        boundsBehavior: Flickable.StopAtBounds
        Controls.ScrollBar.vertical: Controls.ScrollBar {}
        delegate: Item {
            id: row
            required property string contactId
            required property string name
            required property string countText
            required property bool chosen
            required property bool last

            objectName: root.prefix + contactId
            width: ListView.view.width
            implicitHeight: line.implicitHeight + 16
            Accessible.role: Accessible.RadioButton
            Accessible.name: name
            Accessible.checked: chosen

            RowLayout {
                id: line
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                spacing: 12
                Symbol {
                    name: row.chosen ? "largecircle.fill.circle" : "circle"
                    size: 18
                    color: row.chosen ? Theme.accent : Theme.inkSoft
                }
                Avatar {
                    visible: root.showsAvatar
                    name: row.name
                    size: 28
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
                        text: row.countText
                        font: TypeScale.detailFont
                        color: Theme.inkSoft
                        textFormat: Text.PlainText
                    }
                }
            }
            Rectangle {
                visible: !row.last
                anchors.left: parent.left
                anchors.leftMargin: 12
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 1
                color: Theme.line
            }
            MouseArea {
                anchors.fill: parent
                onClicked: root.chosen(row.contactId)
            }
        }
    }
}
