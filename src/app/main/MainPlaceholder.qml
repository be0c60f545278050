import QtQuick
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.App
import Ostrane.Settings
import Ostrane.Phone

// Stands in for the main window of a signed-in user until its screens exist: built anew for
// every signed-in state. The rail offers the sections built so far.
// Its sheets and screens are components that other files' loaders instantiate, outside the
// context a bound component would need, so this file reads its ids from them unbound.
// qmllint disable unqualified
Item {
    id: root
    objectName: "mainWindow"

    required property WindowEnvironment environment
    // The section on screen, by its title.
    property string section: "Phone"

    Shortcut {
        sequence: "Ctrl+1"
        onActivated: root.section = "Phone"
    }
    Shortcut {
        sequence: "Ctrl+,"
        onActivated: root.section = "Settings"
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        ColumnLayout {
            spacing: 6
            Layout.preferredWidth: 68
            Layout.fillHeight: true

            RoundIconButton {
                objectName: "sectionPhone"
                symbol: "phone"
                title: "Phone"
                size: 36
                kind: root.section === "Phone" ? PillButtonStyle.Primary : PillButtonStyle.Secondary
                onClicked: root.section = "Phone"
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 52
            }
            Item {
                Layout.fillHeight: true
            }
            RoundIconButton {
                objectName: "sectionSettings"
                symbol: "gearshape"
                title: "Settings"
                size: 36
                kind: root.section === "Settings" ? PillButtonStyle.Primary : PillButtonStyle.Secondary
                onClicked: root.section = "Settings"
                Layout.alignment: Qt.AlignHCenter
                Layout.bottomMargin: 14
            }
        }

        ColumnLayout {
            spacing: 0
            Layout.fillWidth: true
            Layout.fillHeight: true

            Loader {
                sourceComponent: root.section === "Settings" ? settings : phone
                Layout.fillWidth: true
                Layout.fillHeight: true
            }
            CallDock {
                coordinator: root.environment.calls
                shell: root.environment.shell
                Layout.fillWidth: true
            }
        }
    }

    // The offers of this computer float over everything.
    IncomingOverlay {
        anchors.fill: parent
        coordinator: root.environment.calls
    }

    Component {
        id: phone

        PhoneView {
            coordinator: root.environment.calls
            session: root.environment.session
        }
    }

    Component {
        id: settings

        MacSettingsView {
            session: root.environment.session
            toasts: root.environment.toasts
        }
    }
}
