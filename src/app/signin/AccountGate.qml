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
    Accessible.name: SignInWords.accountGateTitle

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
                text: SignInWords.accountGateTitle
            }
            GateMessage {
                text: SignInWords.accountGateMessage
            }
            PillButton {
                objectName: "signOut"
                Layout.alignment: Qt.AlignHCenter
                kind: PillButtonStyle.Secondary
                text: SignInWords.signOut
                onClicked: root.actions.signOut()
            }
        }
    }
}
