import QtQuick
import QtQuick.Controls as Controls
import Ostrane.Ui

// A list of the Contacts screen that takes the keyboard: Tab brings the keys here, Up and Down
// move between rows, Return or Space chooses the row, and the Menu key or Shift+F10 opens its
// calls. Delegates are PersonRows; a row the pointer chooses becomes the keyboard's row too. An
// empty list is passed over.
ListView {
    id: list

    readonly property PersonRow currentRow: currentItem as PersonRow

    function chooseCurrent() {
        if (currentRow)
            currentRow.chosen();
    }

    clip: true
    activeFocusOnTab: count > 0
    keyNavigationEnabled: true
    boundsBehavior: Flickable.StopAtBounds
    Controls.ScrollBar.vertical: Controls.ScrollBar {}
    Accessible.role: Accessible.List

    // The keyboard's place: a ring inside the list's edge; the row it is on is lit.
    FocusRing {
        parent: list
        anchors.fill: parent
        anchors.margins: 3
        controlRadius: 6
        z: 2
        shown: list.activeFocus
    }

    Keys.onReturnPressed: chooseCurrent()
    Keys.onEnterPressed: chooseCurrent()
    Keys.onSpacePressed: chooseCurrent()
    Keys.onPressed: event => {
        const menuKey = event.key === Qt.Key_Menu || (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier));
        if (menuKey && currentRow) {
            event.accepted = true;
            currentRow.openMenu();
        }
    }
}
