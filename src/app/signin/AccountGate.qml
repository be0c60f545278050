import QtQuick
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.App

// Stands in for the main window for a signed-in account this app does not serve.
SignInCanvas {
    id: root
    objectName: "accountGate"

    required property RootActions actions

    Accessible.role: Accessible.Grouping
    Accessible.name: SignInTexts.accountGateTitle

    SignInCard {
        contentItem: ColumnLayout {
            spacing: 16

            Symbol {
                Layout.alignment: Qt.AlignHCenter
                name: "building.2"
                size: 40
                color: Theme.secondary
            }
            GateTitle {
                text: SignInTexts.accountGateTitle
            }
            GateMessage {
                text: SignInTexts.accountGateMessage
            }
            PillButton {
                objectName: "signOut"
                Layout.alignment: Qt.AlignHCenter
                kind: PillButtonStyle.Secondary
                text: SignInTexts.signOut
                onClicked: root.actions.signOut()
            }
        }
    }
}
