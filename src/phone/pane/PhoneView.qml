import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Foundation
import Ostrane.Coordinator
import Ostrane.Phone

// The Phone section's pane: the dial field with its status line while calling from this
// computer is on, otherwise the note that says why not and offers the setup sheet, which the
// pane owns.
Item {
    id: root

    required property MacCallCoordinator coordinator
    required property QuorvelSession session

    objectName: "phonePane"

    PhonePaneState {
        id: paneState
        coordinator: root.coordinator
        session: root.session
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

    // Stands in for the dial field: its page title and the status line at its top.
    Component {
        id: dialField
        ColumnLayout {
            objectName: "dialField"
            spacing: 20

            PageHeader {
                title: "Phone"
                Layout.fillWidth: true
                Layout.leftMargin: 20
                Layout.rightMargin: 20
                Layout.topMargin: 16
            }
            PhoneStatusLine {
                status: PhoneStatusLineState {
                    coordinator: root.coordinator
                }
                onAudioSettings: paneState.audioSettings = true
                Layout.fillWidth: true
                Layout.leftMargin: 28
                Layout.rightMargin: 28
            }
            Item {
                Layout.fillHeight: true
            }
        }
    }

    Popup {
        objectName: "setupSheetPresenter"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        visible: paneState.settingUp
        closePolicy: Popup.NoAutoClose
        padding: 0
        background: null // the sheet draws its own frame
        onClosed: paneState.settingUp = false

        contentItem: Loader {
            active: paneState.settingUp
            sourceComponent: SetupSheet {
                sheet: SetupSheetState {
                    coordinator: root.coordinator
                    session: root.session
                    onDismiss: paneState.settingUp = false
                }
                onClose: paneState.settingUp = false
            }
        }
    }
}
