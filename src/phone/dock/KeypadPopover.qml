import QtQuick
import Ostrane.Phone

// A Loader's component in a bound file cannot be made on Qt 6.4, so the loaded component
// below reads this file's ids unbound.
// qmllint disable unqualified

// The touch-tone keypad of a call in a popover; the keys sent live in `keypad`, which the host
// keeps, so they show again when the popover reopens.
BarPopover {
    id: root

    required property KeypadState keypad

    Loader {
        active: root.shown
        sourceComponent: Keypad {
            keypad: root.keypad
        }
    }
}
