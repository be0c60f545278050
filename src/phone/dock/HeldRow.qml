import QtQuick
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Phone

// One call on hold in the dock: the badge, the caller with the hold time, the switch to that
// call (Swap, Resume or Back), its transfer (not for a conference room), and End call.
DockRow {
    id: root

    required property CallDockState dock
    // The roles of the dock's held rows.
    required property string callId
    required property string title
    required property string status
    required property bool warning
    required property bool inRoom
    required property bool showsSwitch
    required property string switchTitle
    required property bool canSwitch

    // Transfer: the dock opens its transfer picker for this call.
    signal transfer(string callId)

    objectName: "heldRow"
    color: Theme.card

    // The call just put on hold from the bar or the call screen keeps the keyboard here, once
    // the screens that change with the hold have settled.
    function takeKeyboard() {
        if (root.dock.keyboardHeld === root.callId)
            keyboardLater.start();
    }
    Component.onCompleted: root.takeKeyboard()
    Connections {
        target: root.dock
        function onKeyboardHeldChanged() {
            root.takeKeyboard();
        }
    }
    Timer {
        id: keyboardLater
        interval: 0
        onTriggered: if (swap.visible && swap.enabled) swap.forceActiveFocus(Qt.TabFocusReason)
    }

    RowLayout {
        width: parent.width
        spacing: 12

        HoldBadge {}
        ColumnLayout {
            spacing: 1
            Layout.fillWidth: true

            Text {
                text: root.title
                font: TypeScale.bodyStrongFont
                color: Theme.ink
                textFormat: Text.PlainText
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Text {
                objectName: "heldLine"
                text: root.status
                font: TypeScale.monospacedDigits(TypeScale.detailFont)
                color: root.warning ? Theme.amber : Theme.inkSoft
                textFormat: Text.PlainText
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
        }
        PillButton {
            id: swap
            objectName: "swap"
            visible: root.showsSwitch
            text: root.switchTitle
            compact: true
            enabled: root.canSwitch
            onClicked: root.dock.switchTo(root.callId)
        }
        RoundIconButton {
            objectName: "transferHeld"
            visible: root.showsSwitch && !root.inRoom
            symbol: "arrow.left.arrow.right"
            title: "Transfer"
            size: 30
            onClicked: root.transfer(root.callId)
        }
        PillButton {
            objectName: "hangUpHeld"
            text: "End call"
            symbol: "phone.down.fill"
            kind: PillButtonStyle.Danger
            compact: true
            onClicked: if (root.dock.hangUp(root.callId)) confirm.open()
        }
    }

    EndForEveryone {
        id: confirm
        onConfirmed: root.dock.endCall(root.callId)
    }
}
