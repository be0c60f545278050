import QtQuick
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Foundation
import Ostrane.Coordinator
import Ostrane.Phone

// The "Audio and alerts" sheet: microphone with its level, speaker with a test sound, where
// and with which ringtone calls ring, and, for accounts with texting, whether new texts may
// show notifications. Built anew for every showing; `dismiss` asks its presenter to close it.
ModalFrame {
    id: root

    required property MacCallCoordinator coordinator
    required property QuorvelSession session

    signal dismiss()

    objectName: "audioSheet"
    title: "Audio and alerts"
    width: 560
    implicitWidth: 560
    Accessible.role: Accessible.Grouping
    onClose: root.done()

    function done() {
        sheetState.close()
        root.dismiss()
    }

    AudioSettingsState {
        id: sheetState
        coordinator: root.coordinator
        session: root.session
    }
    Component.onCompleted: sheetState.show()

    Text {
        objectName: "findingDevices"
        visible: !sheetState.ready
        text: "Finding your microphone and speakers…"
        font: TypeScale.bodyFont
        color: Theme.inkSecondary
        textFormat: Text.PlainText
        Layout.fillWidth: true
    }

    SettingsCard {
        visible: sheetState.ready

        SettingRow {
            objectName: "microphoneRow"
            title: "Microphone"
            line: sheetState.microphoneNote
            lineColor: Theme.amber
            Layout.fillWidth: true

            DevicePicker {
                title: "Microphone"
                choices: sheetState.inputChoices
                selection: sheetState.input
                onChoose: value => sheetState.chooseMicrophone(value)
            }
        }
        SettingRow {
            title: "Level"
            line: "Speak to test."
            lineColor: Theme.inkSecondary
            last: true
            Layout.fillWidth: true

            Rectangle {
                objectName: "microphoneLevel"
                readonly property real value: sheetState.level
                width: 200
                height: 6
                radius: 3
                color: Theme.fill
                Accessible.role: Accessible.ProgressBar
                Accessible.name: "Microphone level"

                Rectangle {
                    width: parent.width * Math.max(0, Math.min(1, parent.value))
                    height: parent.height
                    radius: parent.radius
                    color: Theme.accent
                }
            }
        }
    }

    SettingsCard {
        visible: sheetState.ready

        SettingRow {
            title: "Speaker"
            lineColor: Theme.inkSecondary
            Layout.fillWidth: true

            DevicePicker {
                title: "Speaker"
                choices: sheetState.outputChoices
                selection: sheetState.output
                onChoose: value => sheetState.chooseSpeaker(value)
            }
        }
        SettingRow {
            title: "Test sound"
            line: "A short chime on the speaker."
            lineColor: Theme.inkSecondary
            last: true
            Layout.fillWidth: true

            PillButton {
                objectName: "playTestSound"
                text: "Play test sound"
                compact: true
                onClicked: sheetState.playTestSound()
            }
        }
    }

    SettingsCard {
        visible: sheetState.ready

        SettingRow {
            title: "Ring on"
            lineColor: Theme.inkSecondary
            Layout.fillWidth: true

            PopUpButton {
                objectName: "pickRing"
                name: "Ring on"
                choices: sheetState.ringChoices
                selection: sheetState.ring
                onChosen: value => sheetState.chooseRing(value)
            }
        }
        SettingRow {
            title: "Ringtone"
            line: "Choosing one plays it."
            lineColor: Theme.inkSecondary
            Layout.fillWidth: true

            PopUpButton {
                objectName: "pickRingtone"
                name: "Ringtone"
                choices: sheetState.ringtoneChoices
                selection: sheetState.ringtone
                onChosen: value => sheetState.chooseRingtone(value)
            }
        }
        SettingRow {
            title: "Preview"
            lineColor: Theme.inkSecondary
            last: true
            Layout.fillWidth: true

            PillButton {
                objectName: "playRingtone"
                text: sheetState.previewTitle
                compact: true
                onClicked: sheetState.preview()
            }
        }
    }

    ContinuousRectangle {
        objectName: "notificationsCard"
        visible: sheetState.ready && sheetState.showsNotifications
        radius: 10
        color: Theme.surface
        borderColor: Theme.line
        implicitHeight: notificationsRow.implicitHeight + 24
        Layout.fillWidth: true

        RowLayout {
            id: notificationsRow
            x: 16
            width: parent.width - 32
            anchors.verticalCenter: parent.verticalCenter
            spacing: 12

            ColumnLayout {
                spacing: 3
                Layout.fillWidth: true

                Text {
                    text: "Notifications"
                    font: TypeScale.weighted(TypeScale.bodyFont, Font.Medium)
                    color: Theme.ink
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                }
                Text {
                    objectName: sheetState.notificationsIdentifier
                    text: sheetState.notificationsLine
                    font: TypeScale.detailFont
                    color: sheetState.notificationsWarning ? Theme.amber : Theme.inkSecondary
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
            }
            Item {
                Layout.minimumWidth: 12
            }
            PillButton {
                objectName: "allowNotifications"
                visible: sheetState.notificationsButton === AudioSettingsState.AllowButton
                text: "Allow notifications"
                kind: PillButtonStyle.Primary
                compact: true
                onClicked: sheetState.allowNotifications()
            }
            PillButton {
                objectName: "openNotificationSettings"
                visible: sheetState.notificationsButton === AudioSettingsState.SettingsButton
                text: PlatformWords.notificationSettings
                compact: true
                onClicked: sheetState.openNotificationSettings()
            }
        }
    }

    footer: [
        PillButton {
            objectName: "audioDone"
            text: "Done"
            kind: PillButtonStyle.Primary
            onClicked: root.done()
        }
    ]

    Shortcut {
        sequences: ["Return", "Enter"]
        onActivated: root.done()
    }
}
