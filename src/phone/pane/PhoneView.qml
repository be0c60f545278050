import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Foundation
import Ostrane.Contacts
import Ostrane.Coordinator
import Ostrane.Phone
import Ostrane.Shell

// The Phone section's pane: the dial field with its status line while calling from this
// computer is on, otherwise the note that says why not and offers the setup sheet; the pane
// presents the setup sheet and the "Audio and alerts" sheet.
// Its sheets and screens are components that other files' loaders instantiate, outside the
// context a bound component would need, so this file reads its ids from them unbound.
// qmllint disable unqualified
Item {
    id: root

    required property MacCallCoordinator coordinator
    required property QuorvelSession session
    // Carries the menu-bar menu's request for the setup sheet; none where nothing asks.
    property MacShell shell: null
    // The company's parked calls, which the dial field's hint names; none where no store runs.
    property ParkedCallsSource parked: null
    // The shared contacts and the address book's people, which the dial field's matches draw on.
    property ContactsStore contacts: null
    property DeviceContacts deviceContacts: null
    // The application's toasts, for what the dial field's lists do.
    property MacToasts toasts: null

    objectName: "phonePane"

    PhonePaneState {
        id: paneState
        coordinator: root.coordinator
        session: root.session
        shell: root.shell
    }

    Loader {
        anchors.fill: parent
        sourceComponent: paneState.content === PhonePaneState.On ? dialField : phoneOff
    }

    Component {
        id: phoneOff
        PhoneOff {
            pane: paneState
        }
    }

    Component {
        id: dialField
        DialerField {
            coordinator: root.coordinator
            toasts: root.toasts
            field: DialerFieldState {
                coordinator: root.coordinator
                session: root.session
                shell: root.shell
                parked: root.parked
                contacts: root.contacts
                deviceContacts: root.deviceContacts
            }
            onAudioSettings: paneState.audioSettings = true
        }
    }

    SheetPresenter {
        objectName: "setupSheetPresenter"
        presented: paneState.settingUp
        onDismissed: paneState.settingUp = false
        sheet: SetupSheet {
            sheet: SetupSheetState {
                coordinator: root.coordinator
                session: root.session
                onDismiss: paneState.settingUp = false
            }
            onClose: paneState.settingUp = false
        }
    }

    SheetPresenter {
        objectName: "audioSheetPresenter"
        presented: paneState.audioSettings
        onDismissed: paneState.audioSettings = false
        sheet: AudioSettingsSheet {
            coordinator: root.coordinator
            session: root.session
            onDismiss: paneState.audioSettings = false
        }
    }
}
