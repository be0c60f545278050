import QtQuick
import QtQuick.Controls as Controls
import Ostrane.Ui

// A menu in the appearance of the window it opens in, light or dark. Fill it with KitMenuItem
// and KitMenuSeparator; the menu bar's menus and every row's context menu are one of these.
Controls.Menu {
    background: Rectangle {
        implicitWidth: 200
        color: Theme.raised
        border.color: Theme.border
        radius: 6
    }
}
