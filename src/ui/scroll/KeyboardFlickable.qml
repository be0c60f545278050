import QtQuick
import QtQuick.Controls
import Ostrane.Ui

// Content that scrolls when its place is too short for it, and brings the control the keyboard
// moves to into view, its focus ring included. Put the content in it with `width: parent.width`
// (the flickable's width) and set `contentHeight`. Grown tall enough again, it shows from its top.
Flickable {
    id: scroller

    contentWidth: width
    clip: interactive
    interactive: contentHeight > height + 1
    boundsBehavior: Flickable.StopAtBounds
    onInteractiveChanged: if (!scroller.interactive) scroller.contentY = 0

    // The room the scroll bar takes at the right edge while the content scrolls: content that
    // reaches that edge keeps this much clear.
    readonly property real barRoom: interactive ? bar.width : 0

    readonly property Item keyboardItem: Window.activeFocusItem
    onKeyboardItemChanged: scroller.reveal(scroller.keyboardItem)

    // Scrolls so that all of `item`, a control inside the content, shows.
    function reveal(item: Item) {
        if (scroller.interactive)
            ScrollReveal.reveal(scroller, item, 8);
    }

    // Shown the whole time the content scrolls, not only while it moves: a control cut by the
    // edge is the only other sign that more lies past it.
    ScrollBar.vertical: ScrollBar {
        id: bar
        policy: scroller.interactive ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
    }
}
