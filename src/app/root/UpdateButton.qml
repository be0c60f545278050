import QtQuick
import Ostrane.Ui
import Ostrane.App

// "Update": the updater's own check when it can run one, else the link of the server's verdict.
PillButton {
    required property RootActions actions

    objectName: "appUpdateNow"
    visible: actions.canUpdate
    kind: PillButtonStyle.Primary
    compact: true
    text: RootWords.update
    onClicked: actions.update()
}
