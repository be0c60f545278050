import QtQuick
import Ostrane.Ui

// The rows of a list inside a page that scrolls as a whole (`page`, a Flickable): as tall as all
// of its rows, it makes only those the page shows and those within `reach` past its edges, so a
// long list costs about what a screenful does. Rows of one height give its exact height (others
// an estimate). A row the keyboard reaches past the edge is already made, and the page's own
// scrolling to the keyboard's control brings the rows after it. Put it in the page's content
// with a width; its rows are its delegates.
ListView {
    id: list

    required property Flickable page
    /// How far past the page's edges rows are made: more than a row's height, so the next stop of
    /// Tab is there.
    property real reach: 160
    /// Where the page's top stood once the last turn's moves were over.
    property real shownTop: 0

    // Where this list's top lies in the page's content, read up its parents so that the binding
    // follows every move of the layouts between.
    readonly property real topInPage: {
        let y = 0;
        for (let up = list as Item; up && up !== page.contentItem; up = up.parent)
            y += up.y;
        return y;
    }
    // Sets the stretch of the list to make rows in, in its own coordinates (at least one row,
    // for the rows' height, when the page shows none), by negative margins, which narrow the
    // stretch a list fills. As the page scrolls the rows are made at once, not at the next
    // frame: a Tab pressed right after the page moved finds the next row there.
    function fill(now: bool) {
        const top = page.contentY - topInPage;
        const from = Math.max(0, Math.min(top - reach, height - 1));
        const to = Math.min(height, Math.max(top + page.height + reach, from + 1));
        displayMarginBeginning = -Math.floor(from);
        displayMarginEnd = -Math.floor(height - to);
        if (now) {
            forceLayout();
            ChildOrder.byPlace(contentItem);
        }
    }

    interactive: false
    implicitHeight: contentHeight
    cacheBuffer: 0
    currentIndex: -1
    highlightFollowsCurrentItem: false
    onHeightChanged: fill(false)
    onTopInPageChanged: fill(false)
    Component.onCompleted: {
        fill(false);
        shownTop = page.contentY;
    }

    // Backtab into the list from past its end comes to the last row made, which may lie past
    // the page's lower edge, a stretch of rows on: the keyboard goes instead to the last control
    // that showed whole, and the page goes back to where it was (the page's own scrolling to the
    // keyboard's control has moved it by then). When no row showed, it goes to the list's top
    // row made, the nearest to the view.
    function settleEntry(entered: Item, top: real) {
        const bottomOf = item => item.mapToItem(page.contentItem, 0, item.height).y;
        let stop = entered;
        while (bottomOf(stop) > top + page.height) {
            const before = stop.nextItemInFocusChain(false);
            if (!before || !FocusTree.holds(list.contentItem, before))
                break;
            stop = before;
        }
        if (stop === entered || !entered.activeFocus)
            return;
        page.contentY = top;
        stop.forceActiveFocus(Qt.BacktabFocusReason);
    }
    onActiveFocusChanged: {
        const entered = Window.activeFocusItem;
        // Only the keys come here unasked: a click goes where it was clicked.
        if (activeFocus && entered && entered.focusReason === Qt.BacktabFocusReason
                && FocusTree.holds(contentItem, entered)) {
            settle.entered = entered;
            settle.top = shownTop;
            settle.restart();
        }
    }
    Timer {
        id: settle
        property Item entered: null
        property real top: 0
        interval: 0
        onTriggered: if (entered) list.settleEntry(entered, top)
    }
    // Notes the page's top once the turn's moves are over: a move to the keyboard's control
    // comes after the move that brought it.
    Timer {
        id: noteTop
        interval: 0
        onTriggered: list.shownTop = list.page.contentY
    }

    // Tab walks the rows in the order of their parent's children, where the list adds each row
    // it makes at the end.
    Connections {
        target: list.contentItem
        function onChildrenChanged() {
            ChildOrder.byPlaceSoon(list.contentItem);
        }
    }
    Connections {
        target: list.page
        function onContentYChanged() {
            list.fill(true);
            noteTop.restart();
        }
        function onHeightChanged() {
            list.fill(false);
        }
    }
}
