pragma ComponentBehavior: Bound
import QtQuick
import Ostrane.Ui
import Ostrane.Phone

// The touch-tone keypad of a call in a popover; the keys sent live in `keypad`, which the host
// keeps, so they show again when the popover reopens.
BarPopover {
    id: root

    required property KeypadState keypad

    BoundLoader {
        active: root.shown
        sourceComponent: Keypad {
            keypad: root.keypad
        }
    }
}
