import QtQuick
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.App

// Stands in for the main window while a login must first be set up on the web.
SignInCanvas {
    id: root
    objectName: "finishOnWebGate"

    required property RootActions actions
    // The page to finish on; empty when the session knows none.
    required property url url
    readonly property bool hasPage: String(url) !== ""

    Accessible.role: Accessible.Grouping
    Accessible.name: SignInWords.finishOnWebTitle

    SignInCard {
        contentItem: ColumnLayout {
            spacing: 16

            Symbol {
                Layout.alignment: Qt.AlignHCenter
                name: "safari"
                size: 40
                color: Theme.secondary
            }
            GateTitle {
                text: SignInWords.finishOnWebTitle
            }
            GateMessage {
                text: SignInWords.finishOnWebExplanation(root.hasPage)
            }
            PillButton {
                objectName: "finishOnWeb"
                Layout.alignment: Qt.AlignHCenter
                visible: root.hasPage
                kind: PillButtonStyle.Primary
                text: SignInWords.openWebSite
                onClicked: root.actions.openExternally(root.url)
            }
            PillButton {
                objectName: "signOut"
                Layout.alignment: Qt.AlignHCenter
                kind: PillButtonStyle.Secondary
                text: SignInWords.signOut
                onClicked: root.actions.leaveFinishOnWeb()
            }
        }
    }
}
