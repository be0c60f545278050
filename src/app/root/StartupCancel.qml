import QtQuick
import Ostrane.App
import Ostrane.Ui

// "Cancel" on the start-up screen, for a restore the server keeps waiting: on to sign-in.
KitButton {
    id: cancel
    objectName: "startupCancel"

    required property RootActions actions

    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    padding: 6
    leftPadding: 14
    rightPadding: 14
    radius: height / 2
    fill: Qt.rgba(1, 1, 1, 0.16)
    tint: "white"
    text: RootWords.cancel
    Accessible.name: text
    onClicked: cancel.actions.cancelRestore()

    contentItem: Text {
        text: cancel.text
        font: TypeScale.controlFont
        color: "white"
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
    }
}
