import QtQuick

// Gives the keyboard to `target`, a screen's first control, where a person using the keyboard
// starts, once the screen shows and whenever `active` becomes true. Only when the keyboard is
// nowhere a person could use it: on no item, or on an item that holds the screen (the screen it
// was on went, and the keyboard fell back to what held that). A control that has the keyboard
// keeps it. The control shows its focus ring, as if Tab had brought the keyboard there, so a
// key press never acts on a control nobody sees has the keyboard. Place it in the screen it
// serves.
//
//   KeyboardStart { target: setUpButton; active: setUpButton.visible }
Item {
    id: root

    property Item target: null
    property bool active: true

    function holds(outer: Item, item: Item): bool {
        for (let up = item; up; up = up.parent) {
            if (up === outer)
                return true;
        }
        return false;
    }
    function start() {
        const window = root.Window.window;
        const screen = root.parent;
        const control = root.target;
        if (!root.active || !window || !screen || !control || !control.visible || !control.enabled)
            return;
        const holder = window.activeFocusItem;
        if (holder === null || root.holds(holder, screen))
            control.forceActiveFocus(Qt.TabFocusReason);
    }

    // Once the bindings and the layout of the screen's first frame have settled.
    Timer {
        id: later
        interval: 0
        onTriggered: root.start()
    }
    onActiveChanged: if (root.active) later.restart()
    onTargetChanged: later.restart()
    Component.onCompleted: later.restart()
}
