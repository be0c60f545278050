import QtQuick
import Ostrane.Ui

// A list of the Contacts screen, in the page that scrolls the screen's lists as a whole: only
// the rows near the page's view are made. With its `group` the lists take the keyboard as one:
// Tab brings the keys to the row the keyboard was on last, Up and Down move between rows and on
// into the list before or after, Return or Space chooses the row, and the Menu key or Shift+F10
// opens its calls. Delegates are PersonRows; a row the pointer chooses becomes the keyboard's
// row too. An empty list is passed over.
RowsInView {
    id: list

    required property PersonLists group
    readonly property PersonRow currentRow: currentItem as PersonRow
    // Set to bring the current row into the page's view once the page is laid out.
    property bool revealing: false
    // The row shown from elsewhere is kept in view as the rows above it come (a list that loads
    // after it) until the page scrolls by other means, the keyboard comes or goes, or another
    // row is made current.
    property bool keeping: false

    function chooseCurrent() {
        if (currentRow)
            currentRow.chosen();
    }

    // Makes the row at `index` the keyboard's row: the row a click or a choice elsewhere chose,
    // where the keys go on from.
    function makeCurrent(index: int) {
        keeping = false;
        currentIndex = index;
        group.holder = list;
    }

    // The same, and brings the row into the page's view once the page is laid out (a status
    // line that goes as the rows come moves the rows below it).
    function showRow(index: int) {
        makeCurrent(index);
        revealing = true;
    }

    function step(direction: int) {
        const next = currentIndex + direction;
        if (next >= 0 && next < count)
            currentIndex = next;
        else
            group.stepOut(list, direction);
    }

    activeFocusOnTab: count > 0 && group.tabStop === list
    Accessible.role: Accessible.List
    onActiveFocusChanged: {
        keeping = false;
        if (!activeFocus)
            return;
        group.holder = list;
        if (currentIndex < 0 && count > 0)
            currentIndex = 0;
    }

    Connections {
        target: list.revealing ? list.Window.window : null
        function onFrameSwapped() {
            list.revealing = false;
            if (!list.currentItem)
                return;
            list.keeping = false;
            ScrollReveal.reveal(list.page, list.currentItem, 8);
            list.keeping = true;
        }
    }
    Connections {
        target: list.keeping ? list.page : null
        function onContentYChanged() {
            list.keeping = false;
        }
    }
    // The kept row moved in the page: it comes into view again once the page is laid out.
    Connections {
        target: list.keeping ? list.currentItem : null
        function onYChanged() {
            list.revealing = true;
        }
    }
    Connections {
        target: list.keeping ? list : null
        function onTopInPageChanged() {
            list.revealing = true;
        }
    }

    Keys.onUpPressed: step(-1)
    Keys.onDownPressed: step(1)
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
