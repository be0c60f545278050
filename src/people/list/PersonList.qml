import QtQuick
import QtQuick.Controls as Controls

// A list of the Contacts screen that takes the keyboard: Tab brings the keys here, Up and Down
// move between rows, Return or Space chooses the row, and the Menu key or Shift+F10 opens its
// calls. Delegates are PersonRows; a row the pointer chooses becomes the keyboard's row too.
ListView {
    id: list

    function chooseCurrent() {
        if (currentItem)
            currentItem.chosen();
    }

    clip: true
    activeFocusOnTab: true
    keyNavigationEnabled: true
    boundsBehavior: Flickable.StopAtBounds
    Controls.ScrollBar.vertical: Controls.ScrollBar {}
    Accessible.role: Accessible.List

    Keys.onReturnPressed: chooseCurrent()
    Keys.onEnterPressed: chooseCurrent()
    Keys.onSpacePressed: chooseCurrent()
    Keys.onPressed: event => {
        const menuKey = event.key === Qt.Key_Menu || (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier));
        if (menuKey && currentItem) {
            event.accepted = true;
            currentItem.openMenu();
        }
    }
}
