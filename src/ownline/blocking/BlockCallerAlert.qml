import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Foundation
import Ostrane.OwnLine

// Asks whether to block a number while `number` is set, centred in the window like every sheet;
// however it closes, it reports `done`.
Sheet {
    id: alert

    property string number
    property QuorvelSession session
    property MacToasts toasts

    signal done()

    objectName: "blockCallerAlert"
    visible: number !== ""
    implicitWidth: 340
    closePolicy: Controls.Popup.CloseOnEscape
    onClosed: alert.done()
    background: Item {}

    contentItem: ModalFrame {
        title: BlockCaller.question(alert.number)
        onClose: alert.close()
        footer: [
            PillButton {
                objectName: "cancelBlock"
                text: "Cancel"
                onClicked: alert.close()
            },
            PillButton {
                objectName: "confirmBlock"
                text: "Block"
                kind: PillButtonStyle.Danger
                onClicked: {
                    BlockCaller.block(alert.number, alert.session, alert.toasts);
                    alert.close();
                }
            }
        ]
        Text {
            text: "Calls and faxes from this number are hung up, whichever of your numbers they call. You can unblock it in Settings."
            font: TypeScale.bodyFont
            color: Theme.inkSoft
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            Layout.fillWidth: true
        }
    }
}
