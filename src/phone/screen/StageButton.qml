import QtQuick
import Ostrane.Ui

// One control of the call screen: a round button with its title under it; `on` fills it
// (a muted call's Mute). The title is also its tooltip and accessibility name.
Column {
    id: root

    // The accessibility identifier of the button.
    property string identifier
    property string symbol
    property string title
    property bool on: false
    // A recording that runs is drawn in red.
    property bool danger: false
    // The title under the button; a call bar's compact form leaves it out.
    property bool labelled: true
    property real size: 60
    // The button itself, for a popover's anchor.
    readonly property Item button: round

    signal clicked()

    spacing: 6

    RoundIconButton {
        id: round
        objectName: root.identifier
        anchors.horizontalCenter: parent.horizontalCenter
        symbol: root.symbol
        title: root.title
        size: root.size
        kind: root.danger ? PillButtonStyle.DangerSoft : (root.on ? PillButtonStyle.Primary : PillButtonStyle.Secondary)
        onClicked: root.clicked()
    }
    Text {
        visible: root.labelled
        anchors.horizontalCenter: parent.horizontalCenter
        text: root.title
        font: TypeScale.system(12)
        color: Theme.inkSoft
        opacity: root.enabled ? 1 : 0.45
        textFormat: Text.PlainText
    }
}
