import QtQuick
import QtQuick.Controls as Controls
import Ostrane.Ui

// One command of a KitMenu: its title in the window's ink, faint while disabled, on the
// selection colour while the pointer or the keys are on it.
Controls.MenuItem {
    id: item

    leftPadding: 10
    rightPadding: 10
    contentItem: Text {
        text: item.text
        font: TypeScale.bodyFont
        color: item.enabled ? Theme.ink : Theme.inkFaint
        textFormat: Text.PlainText
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        x: 4
        width: item.width - 8
        implicitHeight: 30
        radius: 4
        color: item.highlighted && item.enabled ? Theme.selection : "transparent"
    }
}
