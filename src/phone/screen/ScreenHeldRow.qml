import QtQuick
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Phone

// One call on hold in the call screen's side column: the badge, the caller and the hold time
// (or the transfer under way), and Swap, which switches the conversation to it. A delegate of
// the call screen's CallDockState.heldRows.
Item {
    id: root

    required property CallDockState dock
    // The roles of the held rows.
    required property string callId
    required property string title
    required property string status
    required property bool canSwitch

    objectName: "heldRow"
    implicitHeight: content.implicitHeight + 28
    Accessible.role: Accessible.Grouping
    Accessible.name: title

    RowLayout {
        id: content
        x: 16
        y: 14
        width: parent.width - 32
        spacing: 10

        HoldBadge {}
        ColumnLayout {
            spacing: 1
            Layout.fillWidth: true

            Text {
                text: root.title
                font: TypeScale.system(13.5, Font.DemiBold)
                color: Theme.ink
                textFormat: Text.PlainText
                maximumLineCount: 1
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Text {
                objectName: "heldLine"
                text: root.status
                font: TypeScale.monospacedDigits(TypeScale.system(12.5))
                color: Theme.inkSecondary
                textFormat: Text.PlainText
                maximumLineCount: 1
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
        }
        Item {
            implicitWidth: 6
        }
        PillButton {
            objectName: "swap"
            text: "Swap"
            compact: true
            enabled: root.canSwitch
            onClicked: root.dock.switchTo(root.callId)
        }
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.line
    }
}
