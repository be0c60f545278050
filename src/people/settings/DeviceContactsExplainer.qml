pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Foundation
import Ostrane.People

// The explainer before names from the desktop's address book are turned on: what they do,
// that they stay on this computer, and that it is the person's choice. Shown while the
// state is `explaining`.
Sheet {
    id: root

    required property DeviceContactsSettingsState deviceSettings

    objectName: "deviceContactsExplainer"
    visible: root.deviceSettings.explaining
    implicitWidth: 520
    onClosed: root.deviceSettings.closeExplainer()
    background: Item {}
    contentItem: ModalFrame {
        title: "Show Names from Your Address Book"
        onClose: root.deviceSettings.closeExplainer()
        footer: [
            PillButton { text: "Not Now"; onClicked: root.deviceSettings.closeExplainer() },
            PillButton {
                objectName: "deviceContactsContinue"
                text: "Continue"
                kind: PillButtonStyle.Primary
                onClicked: root.deviceSettings.turnOn()
            }
        ]
        Repeater {
            model: [
                { symbol: "phone", title: "Your names on your calls", detail: "Calls and voicemail show the name you saved in " + PlatformWords.addressBook + ", ahead of the shared name." },
                { symbol: "lock", title: "Stays on " + PlatformWords.thisComputer, detail: root.deviceSettings.lockDetail },
                { symbol: "checkmark", title: "Your choice", detail: "Calling works the same if you say no. You can turn this off any time." }
            ]
            delegate: RowLayout {
                id: point
                required property var modelData
                spacing: 12
                Layout.fillWidth: true
                Symbol {
                    name: point.modelData.symbol
                    size: 16
                    color: Theme.accent
                    Layout.preferredWidth: 20
                    Layout.alignment: Qt.AlignTop
                }
                ColumnLayout {
                    spacing: 2
                    Layout.fillWidth: true
                    Text {
                        text: point.modelData.title
                        font: TypeScale.weighted(TypeScale.bodyFont, Font.Medium)
                        color: Theme.ink
                    }
                    Text {
                        text: point.modelData.detail
                        font: TypeScale.bodyFont
                        color: Theme.inkSoft
                        wrapMode: Text.Wrap
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                    }
                }
            }
        }
    }
}
