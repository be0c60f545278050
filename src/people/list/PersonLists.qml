import QtQuick

// The lists of the Contacts screen read as one list by the keyboard, in the order they show:
// one stop of Tab, at the list the keyboard was on last (the first list with rows until then, or
// when that one has none now), and Up on a list's first row or Down on its last goes on to the
// neighbouring list that shows rows.
QtObject {
    id: group

    /// The lists, top to bottom.
    property list<ListView> lists
    /// The list the keyboard was on last.
    property ListView holder: null
    readonly property ListView tabStop: {
        if (holder && holds(holder))
            return holder;
        for (let i = 0; i < lists.length; ++i) {
            if (holds(lists[i]))
                return lists[i];
        }
        return null;
    }

    function holds(list: ListView): bool {
        return list.visible && list.count > 0;
    }

    function stepOut(from: ListView, direction: int) {
        const open = [];
        for (let i = 0; i < lists.length; ++i) {
            if (holds(lists[i]))
                open.push(lists[i]);
        }
        const next = open[open.indexOf(from) + direction];
        if (!next)
            return;
        next.currentIndex = direction > 0 ? 0 : next.count - 1;
        next.forceActiveFocus(Qt.OtherFocusReason);
    }
}
