import QtQuick
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Phone

// The call the coordinator shows, at the foot of the dock: the caller or room, the status
// line, and End call (Close once the call has ended). `reading` is CallDockState.bar.
DockRow {
    id: root

    required property var reading
    required property CallDockState dock

    objectName: "callBar"

    RowLayout {
        width: parent.width
        spacing: 12

        Avatar {
            name: root.reading.title
            size: 32
        }
        ColumnLayout {
            spacing: 2
            Layout.minimumWidth: 96
            Layout.fillWidth: true

            Text {
                objectName: "callName"
                text: root.reading.title
                font: TypeScale.bodyStrongFont
                color: MacStyle.ink
                textFormat: Text.PlainText
                maximumLineCount: 1
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            RowLayout {
                spacing: 6
                Layout.fillWidth: true

                Text {
                    objectName: "callDetail"
                    visible: text !== ""
                    text: root.reading.detail
                    font: TypeScale.monospacedDigits(TypeScale.detailFont)
                    color: MacStyle.inkSoft
                    textFormat: Text.PlainText
                    maximumLineCount: 1
                }
                Text {
                    objectName: "callStatus"
                    visible: text !== ""
                    text: root.reading.status
                    font: TypeScale.monospacedDigits(TypeScale.detailFont)
                    color: root.reading.warning ? MacStyle.amber : MacStyle.inkSoft
                    textFormat: Text.PlainText
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    Accessible.name: root.reading.spoken
                    Layout.fillWidth: true
                }
            }
        }
        Item {
            Layout.minimumWidth: 8
        }
        PillButton {
            objectName: "hangUp"
            visible: !root.reading.finished
            text: "End call"
            symbol: "phone.down.fill"
            kind: PillButtonStyle.Danger
            compact: true
            Layout.fillWidth: false
            onClicked: if (root.dock.hangUp(root.reading.id)) confirm.open()
        }
        RoundIconButton {
            objectName: "closeCall"
            visible: root.reading.finished
            symbol: "xmark"
            title: "Close"
            size: 30
            onClicked: root.dock.dismiss(root.reading.id)
        }
    }

    EndForEveryone {
        id: confirm
        onConfirmed: root.dock.endCall(root.reading.id)
    }
}
