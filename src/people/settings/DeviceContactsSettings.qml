pragma ComponentBehavior: Bound
import QtQuick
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

    // The Settings page's index scrolls to a group by this title.
    readonly property string title: "Contacts"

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
            line: "Show the name you saved in " + PlatformWords.addressBook + " on calls and voicemail, ahead of the shared name. Names stay on " + PlatformWords.thisComputer + "."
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
            title: "Read on " + PlatformWords.thisComputer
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

    DeviceContactsExplainer {
        deviceSettings: settings
    }
}
