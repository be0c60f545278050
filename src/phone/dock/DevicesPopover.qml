import QtQuick
import Ostrane.Coordinator
import Ostrane.Phone

// A Loader's component in a bound file cannot be made on Qt 6.4, so the loaded component
// below reads this file's ids unbound.
// qmllint disable unqualified

// The microphone and speaker choosers in a popover, read afresh at every opening.
BarPopover {
    id: root

    required property MacCallCoordinator coordinator

    Loader {
        active: root.shown
        sourceComponent: AudioDevicesPopover {
            coordinator: root.coordinator
        }
    }
}
