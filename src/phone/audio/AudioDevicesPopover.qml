import QtQuick
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Coordinator
import Ostrane.Phone

// The microphone and speaker of the calls, as a popover's content: a spinner until the lists
// are read, then one picker for each. Its state lives as long as it does, so build it anew for
// every opening (the lists are read afresh each time):
//
//   DevicesPopover { anchor: devicesButton; shown: root.devicesShown; coordinator: root.coordinator }
Item {
    id: root

    required property MacCallCoordinator coordinator

    objectName: "audioDevicesPopover"
    implicitWidth: 340
    implicitHeight: column.implicitHeight + 32
    Accessible.role: Accessible.Grouping

    AudioDevicesState {
        id: devicesState
        coordinator: root.coordinator
    }
    Component.onCompleted: devicesState.show()

    ColumnLayout {
        id: column
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 0

        Spinner {
            visible: !devicesState.loaded
            size: 16
            color: Theme.inkSoft
        }
        SettingRow {
            visible: devicesState.loaded
            title: "Microphone"
            lineColor: Theme.inkSecondary
            Layout.fillWidth: true

            DevicePicker {
                title: "Microphone"
                choices: devicesState.inputChoices
                selection: devicesState.input
                onChoose: value => devicesState.chooseMicrophone(value)
            }
        }
        SettingRow {
            visible: devicesState.loaded
            title: "Speaker"
            lineColor: Theme.inkSecondary
            last: true
            Layout.fillWidth: true

            DevicePicker {
                title: "Speaker"
                choices: devicesState.outputChoices
                selection: devicesState.output
                onChoose: value => devicesState.chooseSpeaker(value)
            }
        }
    }
}
