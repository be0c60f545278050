import QtQuick
import Ostrane.Ui

// An ellipsis button that opens a small keyboard-driven menu of commands under it; `title` is
// its tooltip, its accessibility name and the menu's name. Choosing a row closes the menu, then
// runs it. items: [{ title, identifier?, enabled?, danger?, divider?, perform }]
RoundIconButton {
    id: control

    property var items: []
    readonly property bool menuOpen: anchor.menuOpen

    function openMenu() {
        anchor.toggleCommands(title, items);
    }

    symbol: "ellipsis"
    size: 30
    kind: PillButtonStyle.Secondary
    Accessible.role: Accessible.ButtonMenu
    onClicked: openMenu()

    PopUpAnchor {
        id: anchor
        view: control
    }
}
