pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Platform

// The updater's window: what the check found, and the way to install it. It shows only while
// the updater asks for it, so its keys (Escape) belong to nothing else meanwhile. The main
// window loads this file only then.
Item {
    id: root

    required property Updates updates

    Controls.Popup {
        objectName: "updateWindow"
        visible: root.updates?.showing ?? false
        modal: true
        parent: Controls.Overlay.overlay
        anchors.centerIn: parent
        width: 420
        padding: 0
        closePolicy: Controls.Popup.NoAutoClose
        background: Item {}
        contentItem: ModalFrame {
            title: "Software update"
            onClose: root.updates?.close()
            footer: [
                PillButton {
                    objectName: "updateClose"
                    text: "Close"
                    onClicked: root.updates?.close()
                },
                PillButton {
                    objectName: "updateInstall"
                    visible: root.updates?.canInstall ?? false
                    text: "Install update"
                    kind: PillButtonStyle.Primary
                    onClicked: root.updates?.install()
                }
            ]
            Text {
                objectName: "updateMessage"
                text: root.updates?.message ?? ""
                font: TypeScale.bodyFont
                color: Theme.ink
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Text {
                objectName: "updateNotes"
                visible: text !== ""
                text: root.updates?.notes ?? ""
                font: TypeScale.bodyFont
                color: Theme.inkSoft
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
    }
}
