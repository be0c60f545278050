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
    Component.onCompleted: fill(false)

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
        }
        function onHeightChanged() {
            list.fill(false);
        }
    }
}
