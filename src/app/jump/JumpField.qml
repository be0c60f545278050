import QtQuick
import QtQuick.Controls as Controls
import Ostrane.Ui
import Ostrane.Shell

// The field-shaped button of the status strip that opens the quick jump.
KitButton {
    id: control

    required property MacShell shell

    objectName: "jumpTo"
    implicitHeight: 28
    radius: 8
    fill: Qt.rgba(Theme.page.r, Theme.page.g, Theme.page.b, 0.62)
    borderColor: Theme.border
    tint: Theme.inkSoft
    Accessible.name: "Jump to"
    Controls.ToolTip.text: "Jump to (Ctrl+K)"
    Controls.ToolTip.visible: hovered
    Controls.ToolTip.delay: 700
    onClicked: shell.jumping = true

    contentItem: Item {
        implicitWidth: row.implicitWidth + 20
        Row {
            id: row
            x: 10
            width: parent.width - 20
            anchors.verticalCenter: parent.verticalCenter
            spacing: 7
            Symbol {
                id: glass
                name: "magnifyingglass"
                size: 12
                color: Theme.inkSoft
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                width: Math.max(0, row.width - glass.width - keys.width - 2 * row.spacing - 6)
                text: "Jump to a call, contact or setting"
                font: TypeScale.weighted(TypeScale.controlFont, Font.Normal)
                color: Theme.inkSoft
                elide: Text.ElideRight
                maximumLineCount: 1
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                id: keys
                text: "Ctrl+K"
                font: TypeScale.captionFont
                color: Theme.inkFaint
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
