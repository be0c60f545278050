pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Foundation
import Ostrane.App

// The sign-in screen: the login form, or the account list of a login with several accounts,
// with the reason of a failed sign-in and the offer to retry a saved session.
SignInCanvas {
    id: root
    objectName: "signInScreen"

    required property QuorvelSession session
    required property string server
    required property string linkDomain

    SignInForm {
        id: form
        session: root.session
        server: root.server
        linkDomain: root.linkDomain
        Component.onCompleted: focusedField = SignInForm.Username
        onFocusedFieldChanged: {
            if (focusedField === SignInForm.Username)
                usernameField.forceActiveFocus()
            else if (focusedField === SignInForm.Password)
                passwordField.forceActiveFocus()
        }
    }

    // Escape gives up waiting for the sign-in, as "Cancel" does.
    Shortcut {
        sequence: "Escape"
        enabled: form.busy
        onActivated: form.cancel()
    }

    AppMark {
        anchors.horizontalCenter: parent.horizontalCenter
    }

    // As wide as the card, or as the tagline where the window has room for it on one line.
    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.max(card.width, Math.min(Math.ceil(tagline.implicitWidth), root.width - 64))
        spacing: 6

        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: SignInWords.title
            textFormat: Text.PlainText
            font: TypeScale.system(26, Font.Bold)
            color: Theme.text
        }
        Text {
            id: tagline
            objectName: "signInTagline"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: SignInWords.tagline
            textFormat: Text.PlainText
            font: TypeScale.bodyFont
            color: Theme.secondary
        }
    }

    SignInCard {
        id: card
        anchors.horizontalCenter: parent.horizontalCenter

        contentItem: ColumnLayout {
            spacing: 12

            // The account choice of a login with several accounts.
            Text {
                visible: form.hasChoices
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: SignInWords.chooseAccount
                textFormat: Text.PlainText
                font: TypeScale.bodyFont
                color: Theme.text
            }
            Repeater {
                model: form.hasChoices ? form.choices : []
                delegate: PillButton {
                    required property var modelData
                    required property int index
                    objectName: "account_" + modelData.tenantId
                    Layout.fillWidth: true
                    kind: PillButtonStyle.Secondary
                    text: modelData.name
                    enabled: !form.busy
                    onClicked: form.choose(modelData.tenantId)
                    // The form the keyboard was in is gone: the list takes the focus, and
                    // shows it, since Tab and Space go on from there.
                    focusShown: activeFocus
                    Component.onCompleted: if (index === 0) forceActiveFocus()
                }
            }
            PillButton {
                objectName: "useAnotherLogin"
                visible: form.hasChoices
                kind: PillButtonStyle.Soft
                text: SignInWords.useAnotherLogin
                onClicked: form.useAnotherLogin()
            }

            // The credentials form.
            InputCapsule {
                visible: !form.hasChoices
                Layout.fillWidth: true
                Layout.preferredHeight: 30
                symbol: "person"

                PlainTextField {
                    id: usernameField
                    objectName: "username"
                    placeholderText: SignInWords.usernamePlaceholder
                    text: form.username
                    inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                    Accessible.name: SignInWords.usernamePlaceholder
                    onTextEdited: form.username = text
                    onAccepted: form.acceptUsername()
                    onActiveFocusChanged: {
                        if (activeFocus)
                            form.focusedField = SignInForm.Username
                        else if (form.focusedField === SignInForm.Username)
                            form.focusedField = SignInForm.None
                    }
                }
            }
            InputCapsule {
                visible: !form.hasChoices
                Layout.fillWidth: true
                Layout.preferredHeight: 30
                symbol: "lock"

                PlainTextField {
                    id: passwordField
                    objectName: "password"
                    placeholderText: SignInWords.passwordPlaceholder
                    text: form.password
                    echoMode: TextInput.Password
                    inputMethodHints: Qt.ImhSensitiveData | Qt.ImhHiddenText
                    Accessible.name: SignInWords.passwordPlaceholder
                    onTextEdited: form.password = text
                    onAccepted: form.acceptPassword()
                    onActiveFocusChanged: {
                        if (activeFocus)
                            form.focusedField = SignInForm.Password
                        else if (form.focusedField === SignInForm.Password)
                            form.focusedField = SignInForm.None
                    }
                }
            }
            PillButton {
                objectName: "signIn"
                visible: !form.hasChoices
                Layout.fillWidth: true
                kind: PillButtonStyle.Primary
                enabled: form.canSubmit
                text: form.busy ? "" : SignInWords.signIn
                Accessible.name: SignInWords.signIn
                onClicked: form.submit()

                Spinner {
                    objectName: "signInProgress"
                    anchors.centerIn: parent
                    running: form.busy
                    color: "white"
                }
            }
            // The session is stored only once the person answers the keyring's own window.
            Text {
                objectName: "signInKeyringWait"
                visible: form.waitingForKeyring
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: SignInWords.waitingForKeyring
                textFormat: Text.PlainText
                font: TypeScale.system(12)
                color: Theme.secondary
            }
            PillButton {
                objectName: "signInCancel"
                visible: form.busy
                Layout.alignment: Qt.AlignHCenter
                kind: PillButtonStyle.Soft
                text: SignInWords.cancel
                onClicked: form.cancel()
            }
            LinkButton {
                objectName: "forgotPassword"
                visible: !form.hasChoices && String(form.forgotPasswordLink) !== ""
                Layout.alignment: Qt.AlignHCenter
                text: SignInWords.forgotPassword
                onClicked: Qt.openUrlExternally(form.forgotPasswordLink)
            }

            Text {
                objectName: "signInError"
                visible: form.errorText !== ""
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                text: form.errorText
                textFormat: Text.PlainText
                font: TypeScale.system(12)
                color: Theme.danger
            }
            PillButton {
                objectName: "retrySavedSession"
                visible: form.canRetryRestore
                kind: PillButtonStyle.Soft
                text: SignInWords.retrySavedSession
                onClicked: form.retrySavedSession()
            }
        }
    }
}
