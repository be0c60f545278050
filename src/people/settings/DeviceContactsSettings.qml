pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Foundation
import Ostrane.Contacts
import Ostrane.People

// The "Contacts" group of the Settings page: the switch for names from the desktop's address
// book, how many cards were read, and the privacy note; where no address book service runs,
// one line that says so. The explainer sheet opens before the names are turned on.
ColumnLayout {
    id: root

    required property DeviceContacts device
    required property QuorvelSession session
    required property MacToasts toasts

    objectName: "deviceContactsSettings"
    spacing: 12

    DeviceContactsSettingsState {
        id: settings
        device: root.device
        session: root.session
        toasts: root.toasts
    }

    SettingsGroup {
        title: "Contacts"
        Layout.fillWidth: true
        SettingRow {
            visible: !settings.available
            title: "Names from your address book"
            line: "No address book service runs on this desktop, so there are no names to show."
            last: true
        }
        SettingRow {
            visible: settings.available
            title: "Names from your address book"
            line: "Show the name you saved in your address book on calls and voicemail, ahead of the shared name. Names stay on this computer."
            last: !settings.on
            SwitchToggle {
                objectName: "deviceContactsSwitch"
                text: "Names from your address book"
                checked: settings.on
                onToggled: {
                    settings.toggle(checked);
                    checked = Qt.binding(() => settings.on);
                }
            }
        }
        SettingRow {
            visible: settings.on
            title: "Read on this computer"
            line: settings.readLine
            last: true
        }
    }
    Text {
        visible: settings.on
        text: settings.privacyNote
        font: TypeScale.captionFont
        color: Theme.inkSoft
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        Layout.fillWidth: true
    }

    Controls.Popup {
        objectName: "deviceContactsExplainer"
        visible: settings.explaining
        modal: true
        parent: Controls.Overlay.overlay
        anchors.centerIn: parent
        width: 520
        padding: 0
        onClosed: settings.closeExplainer()
        background: Item {}
        contentItem: ModalFrame {
            title: "Show Names from Your Address Book"
            onClose: settings.closeExplainer()
            footer: [
                PillButton { text: "Not Now"; onClicked: settings.closeExplainer() },
                PillButton {
                    objectName: "deviceContactsContinue"
                    text: "Continue"
                    kind: PillButtonStyle.Primary
                    onClicked: settings.turnOn()
                }
            ]
            Repeater {
                model: [
                    { symbol: "phone", title: "Your names on your calls", detail: "Calls and voicemail show the name you saved in your address book, ahead of the shared name." },
                    { symbol: "lock", title: "Stays on this computer", detail: settings.lockDetail },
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
}
