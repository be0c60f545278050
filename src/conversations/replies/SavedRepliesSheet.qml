pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Messaging
import Ostrane.Conversations

// The account's saved replies: the list with Change and Remove, and the editor that adds or
// changes one.
ModalFrame {
    id: sheet

    required property MessagingStore store

    signal closed()

    objectName: "savedRepliesSheet"
    title: "Saved replies"
    width: 520
    implicitWidth: 520
    onClose: sheet.closed()

    SavedRepliesState {
        id: replies
        store: sheet.store
    }
    Component.onCompleted: replies.load()

    ColumnLayout {
        spacing: 12
        Layout.fillWidth: true

        Text {
            text: "Everyone on the account can use them. Choosing one puts it in the box; nothing is sent until Send."
            font: TypeScale.detailFont
            color: Theme.secondary
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Text {
            visible: !replies.editing && replies.replies.length === 0
            text: "No saved replies yet."
            font: TypeScale.bodyFont
            color: Theme.secondary
        }
        Repeater {
            model: replies.editing ? [] : replies.replies
            RowLayout {
                id: reply
                required property var modelData
                spacing: 8
                Layout.fillWidth: true
                ColumnLayout {
                    spacing: 2
                    Layout.fillWidth: true
                    Text {
                        text: reply.modelData.name
                        font: TypeScale.bodyFont
                        color: Theme.ink
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                    Text {
                        text: reply.modelData.body
                        font: TypeScale.detailFont
                        color: Theme.secondary
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                }
                LinkButton {
                    text: "Change"
                    onClicked: replies.change(reply.modelData.id)
                    Layout.alignment: Qt.AlignTop
                }
                PillButton {
                    text: "Remove"
                    kind: PillButtonStyle.DangerSoft
                    compact: true
                    onClicked: replies.remove(reply.modelData.id)
                    Layout.alignment: Qt.AlignTop
                }
            }
        }
        InputCapsule {
            visible: replies.editing
            symbol: "textformat"
            height: 32
            Layout.fillWidth: true
            Layout.preferredHeight: 32
            PlainTextField {
                id: nameField
                objectName: "savedReplyName"
                placeholderText: "Name"
                text: replies.name
                onTextEdited: replies.name = nameField.text
            }
        }
        TextBox {
            visible: replies.editing
            identifier: "savedReplyText"
            label: "Text"
            color: Theme.current.color(Theme.Field, 0.4)
            minimumHeight: 80
            maximumHeight: 160
            text: replies.body
            onEdited: text => replies.body = text
            Layout.fillWidth: true
        }
        Text {
            visible: replies.error !== ""
            text: replies.error
            font: TypeScale.detailFont
            color: Theme.danger
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }

    footer: [
        PillButton {
            objectName: replies.editing ? "" : "newSavedReply"
            text: replies.editing ? "Cancel" : "New saved reply"
            onClicked: replies.editing ? replies.cancel() : replies.add()
        },
        PillButton {
            objectName: replies.editing ? "saveSavedReply" : ""
            text: !replies.editing ? "Done" : replies.changing ? "Save" : "Add saved reply"
            kind: PillButtonStyle.Primary
            enabled: !replies.editing || replies.canSave
            onClicked: replies.editing ? replies.save() : sheet.closed()
        }
    ]
}
