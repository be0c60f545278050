import QtQuick
import QtQuick.Controls
import Ostrane.Ui

// A popover beside the control it belongs to (its parent). It takes the keyboard as it opens and
// keeps it, Tab going round its own controls, until it closes; the control then has the keyboard
// again. A press anywhere outside closes it without reaching what lies behind.
Popup {
    id: root

    // Whether the control had the keyboard when it opened the popover (a click leaves it
    // elsewhere): it then gets it back with its ring.
    property bool openedByKeyboard: false

    padding: 0
    focus: true
    modal: true
    dim: false
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    background: PanelBackground {
        radius: 12
        color: Theme.raised
    }
    onAboutToShow: root.openedByKeyboard = root.parent !== null && root.parent.activeFocus
    // Opened by keyboard: its first control has the keyboard, ring and all, as if Tab had moved it.
    onOpened: {
        if (!root.openedByKeyboard || !root.contentItem)
            return
        const first = root.contentItem.nextItemInFocusChain(true)
        if (first)
            first.forceActiveFocus(Qt.TabFocusReason)
    }
    onClosed: {
        const control = root.parent
        if (!control || !control.activeFocusOnTab || !control.visible)
            return
        // The window may have handed it the keyboard already, without its ring: take it back
        // first, so that it comes in again for the reason it left.
        if (root.openedByKeyboard && control.activeFocus)
            control.focus = false
        control.forceActiveFocus(root.openedByKeyboard ? Qt.TabFocusReason : Qt.PopupFocusReason)
    }
}
