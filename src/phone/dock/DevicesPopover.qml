pragma ComponentBehavior: Bound
import QtQuick
import Ostrane.Ui
import Ostrane.Coordinator
import Ostrane.Phone

// The microphone and speaker choosers in a popover, read afresh at every opening.
BarPopover {
    id: root

    required property MacCallCoordinator coordinator

    BoundLoader {
        active: root.shown
        sourceComponent: AudioDevicesPopover {
            coordinator: root.coordinator
        }
    }
}
