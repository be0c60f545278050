import QtQuick
import QtQuick.Layouts
import Ostrane.Ui

// One command of the menu bar: its title, and its shortcut at the trailing edge.
KitMenuItem {
    id: item

    // The shortcut, as the user types it; empty for none.
    property string keys: ""

    implicitWidth: Math.max(220, row.implicitWidth + leftPadding + rightPadding)
    // No check marks or submenu arrows here: plain commands.
    indicator: null
    arrow: null
    leftPadding: 12
    rightPadding: 12

    contentItem: RowLayout {
        id: row
        spacing: 24
        Text {
            text: item.text
            font: TypeScale.bodyFont
            color: item.enabled ? Theme.ink : Theme.inkFaint
            textFormat: Text.PlainText
            elide: Text.ElideRight
            Layout.fillWidth: true
        }
        Text {
            visible: item.keys !== ""
            text: item.keys
            font: TypeScale.bodyFont
            color: item.enabled ? Theme.inkSoft : Theme.inkFaint
            textFormat: Text.PlainText
        }
    }
}
