pragma ComponentBehavior: Bound
import QtQuick
import Ostrane.Ui
import Ostrane.Coordinator
import Ostrane.Phone

// The content of the floating call card: the offers, a row per held call (oldest hold first),
// the shown call and the latest toast, in a 440-point column with 30 points of margin around
// it for the shadows. Its implicit height, margins included, is the panel's height.
Item {
    id: root

    required property MacCallCoordinator coordinator
    // The shell, which shows the call screen for Open the call.
    required property var shell
    readonly property var toasts: root.coordinator ? root.coordinator.toasts : null

    objectName: "callCard"
    implicitWidth: 500
    implicitHeight: column.implicitHeight + 60
    width: implicitWidth
    height: implicitHeight
    Accessible.role: Accessible.Grouping
    Accessible.name: "Calls"

    CallCardState {
        id: cardState
        coordinator: root.coordinator
    }

    Column {
        id: column
        x: 30
        y: 30
        width: 440
        spacing: 10

        IncomingOverlay {
            coordinator: root.coordinator
            stacked: true
            width: 440
        }
        Repeater {
            model: cardState.rows
            delegate: CallCardRow {
                card: cardState
                coordinator: root.coordinator
                shell: root.shell
                width: 440
            }
        }
        Item {
            objectName: "cardToast"
            visible: root.toasts !== null && root.toasts.showing
            width: 440
            height: toast.implicitHeight + 24

            FloatingSurface {
                anchors.fill: parent
                radius: 16
            }
            Text {
                id: toast
                x: 12
                y: 12
                width: parent.width - 24
                text: root.toasts ? root.toasts.message : ""
                font: TypeScale.system(12.5)
                color: root.toasts && root.toasts.isError ? Theme.red : Theme.ink
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
            }
        }
    }
}
