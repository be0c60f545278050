import QtQuick
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Phone

// One call on hold in the dock: the badge, the caller with the hold time, the switch to that
// call (Swap, Resume or Back), and End call.
DockRow {
    id: root

    required property string callId
    required property CallDockState dock
    readonly property var row: {
        root.dock.revision; // what the row says changes with the dock's readings
        return root.dock.heldRow(root.callId)
    }

    objectName: "heldRow"
    color: MacStyle.card

    RowLayout {
        width: parent.width
        spacing: 12

        Rectangle {
            implicitWidth: badge.implicitWidth + 16
            implicitHeight: 22
            radius: 6
            color: MacStyle.amberWash
            Accessible.ignored: true
            Text {
                id: badge
                anchors.centerIn: parent
                text: "On hold"
                font: TypeScale.system(11.5, Font.DemiBold)
                color: MacStyle.amber
                textFormat: Text.PlainText
            }
        }
        ColumnLayout {
            spacing: 1
            Layout.fillWidth: true

            Text {
                text: root.row.title
                font: TypeScale.bodyStrongFont
                color: MacStyle.ink
                textFormat: Text.PlainText
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Text {
                objectName: "heldLine"
                text: root.row.status
                font: TypeScale.monospacedDigits(TypeScale.detailFont)
                color: root.row.warning ? MacStyle.amber : MacStyle.inkSoft
                textFormat: Text.PlainText
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
        }
        PillButton {
            objectName: "swap"
            visible: root.row.showsSwitch
            text: root.row.switchTitle
            compact: true
            enabled: root.row.canSwitch
            onClicked: root.dock.switchTo(root.row.id)
        }
        PillButton {
            objectName: "hangUpHeld"
            text: "End call"
            symbol: "phone.down.fill"
            kind: PillButtonStyle.Danger
            compact: true
            onClicked: if (root.dock.hangUp(root.row.id)) confirm.open()
        }
    }

    EndForEveryone {
        id: confirm
        onConfirmed: root.dock.endCall(root.row.id)
    }
}
