pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Messaging
import Ostrane.Conversations

// One text: the group sender, the automatic-reply label, its attachments, the body bubble
// (trailing and dark for the company's own texts), the meta line and the failure line.
Item {
    id: bubble

    property MessagingStore store
    property bool outbound
    property bool own
    property bool automatic
    property string sender
    property string body
    property string meta
    property string failure
    property bool failed
    property var media: []

    objectName: outbound ? "outboundMessage" : "inboundMessage"
    implicitHeight: column.implicitHeight

    ColumnLayout {
        id: column
        spacing: 3
        width: Math.min(460, bubble.width)
        x: bubble.outbound ? bubble.width - width : 0

        Text {
            visible: bubble.sender !== ""
            text: bubble.sender
            font: TypeScale.system(11.5, Font.Normal)
            color: Theme.secondary
            textFormat: Text.PlainText
            Layout.alignment: bubble.outbound ? Qt.AlignRight : Qt.AlignLeft
        }
        RowLayout {
            visible: bubble.automatic
            spacing: 4
            Layout.alignment: bubble.outbound ? Qt.AlignRight : Qt.AlignLeft
            Symbol {
                name: "sparkles"
                size: 11
                color: Theme.secondary
            }
            Text {
                text: "Automatic reply"
                font: TypeScale.system(11.5, Font.Normal)
                color: Theme.secondary
            }
        }
        Repeater {
            model: bubble.media
            MediaView {
                required property var modelData
                store: bubble.store
                mediaId: modelData.mediaId
                kind: modelData.kind
                label: modelData.label
                Layout.alignment: bubble.outbound ? Qt.AlignRight : Qt.AlignLeft
            }
        }
        Item {
            visible: bubble.body !== ""
            opacity: bubble.failed ? 0.7 : 1
            implicitWidth: Math.min(bodyText.implicitWidth, column.width - 24) + 24
            implicitHeight: bodyText.implicitHeight + 16
            Layout.alignment: bubble.outbound ? Qt.AlignRight : Qt.AlignLeft
            ContinuousRectangle {
                anchors.fill: parent
                radius: 16
                color: bubble.own ? Theme.ink : Theme.selection
            }
            // The corner at the sender's side is tighter.
            Rectangle {
                width: 16
                height: 16
                radius: 6
                anchors.bottom: parent.bottom
                anchors.right: bubble.outbound ? parent.right : undefined
                anchors.left: bubble.outbound ? undefined : parent.left
                color: bubble.own ? Theme.ink : Theme.selection
            }
            TextEdit {
                id: bodyText
                objectName: "messageBody"
                x: 12
                y: 8
                width: Math.min(implicitWidth, column.width - 24)
                text: bubble.body
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                font: TypeScale.system(13.5, Font.Normal)
                color: bubble.own ? Theme.card : Theme.ink
            }
        }
        Text {
            objectName: "messageMeta"
            text: bubble.meta
            font: TypeScale.monospacedDigits(TypeScale.system(11.5, Font.Normal))
            color: Theme.tertiary
            textFormat: Text.PlainText
            Layout.alignment: bubble.outbound ? Qt.AlignRight : Qt.AlignLeft
        }
        RowLayout {
            visible: bubble.failure !== ""
            spacing: 4
            Layout.alignment: bubble.outbound ? Qt.AlignRight : Qt.AlignLeft
            Symbol {
                name: "exclamationmark.triangle"
                size: 11
                color: bubble.failed ? Theme.danger : Theme.amber
            }
            Text {
                objectName: "messageFailure"
                text: bubble.failure
                font: TypeScale.system(11.5, Font.Normal)
                color: bubble.failed ? Theme.danger : Theme.amber
                textFormat: Text.PlainText
            }
        }
    }
}
