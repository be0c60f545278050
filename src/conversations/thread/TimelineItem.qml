pragma ComponentBehavior: Bound
import QtQuick
import Ostrane.Ui
import Ostrane.Messaging
import Ostrane.Conversations

// One entry of the timeline, a text or a team note. Both kinds share one set of parts that
// bindings place and show, so the timeline reuses any row for any entry and a row costs few
// items: no loader, no layouts, no per-row handlers.
//
// A text: the group sender, the automatic-reply label, its attachments, the body bubble
// (trailing and dark for the company's own texts), the meta line and the failure line, 3 points
// apart in a column at most 460 points wide. A note: a wash across the pane with the note symbol,
// who left it and when, and its text.
Item {
    id: row

    required property MessagingStore store
    required property string entryId
    required property bool isNote
    required property string itemId
    required property bool outbound
    required property bool own
    required property bool automatic
    required property string sender
    required property string body
    required property string meta
    required property string failure
    required property bool failed
    required property var media
    required property string heading
    required property bool canDelete
    // The row is within the visible part of the timeline: its pictures are fetched only then.
    property bool inView: true

    // The pane's one context menu is to show for this entry.
    signal menuAsked()

    readonly property real start: 28
    readonly property real end: width - 28
    // The text column's width; a note spans the pane.
    readonly property real columnWidth: Math.min(460, end - start)
    readonly property real bodyWidth: isNote ? end - 12 - headingText.x : columnWidth - 24
    readonly property bool hasMedia: !isNote && media.length > 0
    readonly property real automaticY: headingText.visible ? headingText.height + 3 : 0
    readonly property real mediaY: automaticY + (automaticText.visible ? automaticText.height + 3 : 0)
    readonly property real bubbleY: mediaY + (hasMedia ? pictures.height + 3 : 0)
    readonly property real metaY: bubbleY + (bubble.visible ? bubble.height + 3 : 0)

    objectName: isNote ? "teamNote" : outbound ? "outboundMessage" : "inboundMessage"
    implicitHeight: isNote ? bubble.height : failureText.visible ? failureText.y + failureText.height : metaText.y + metaText.height

    // A text's body bubble or the note's wash, with the body inside.
    Item {
        id: bubble
        visible: row.isNote || row.body !== ""
        opacity: row.failed ? 0.7 : 1
        // A failed bubble fades as one piece: its tighter corner overlaps the shape.
        layer.enabled: row.failed
        x: row.isNote ? row.start : row.outbound ? row.end - width : row.start
        y: row.isNote ? 0 : row.bubbleY
        width: row.isNote ? row.end - row.start : bodyText.width + 24
        height: row.isNote ? bodyText.y + bodyText.height + 10 : bodyText.height + 16

        ContinuousRectangle {
            anchors.fill: parent
            radius: row.isNote ? 10 : 16
            color: row.isNote ? Theme.amberWash : row.own ? Theme.ink : Theme.selection
            borderColor: row.isNote ? Theme.current.color(Theme.Amber, 0.18) : "transparent"
        }
        // The corner at the sender's side is tighter.
        Rectangle {
            visible: !row.isNote
            width: 16
            height: 16
            radius: 6
            x: row.outbound ? parent.width - width : 0
            y: parent.height - height
            color: row.own ? Theme.ink : Theme.selection
        }
        TextEdit {
            id: bodyText
            objectName: row.isNote ? "noteBody" : "messageBody"
            x: row.isNote ? headingText.x - row.start : 12
            y: row.isNote ? headingText.y + headingText.height + 2 : 8
            width: row.isNote ? row.bodyWidth : Math.min(implicitWidth, row.bodyWidth)
            text: row.body
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.PlainText
            font: TypeScale.system(13.5, Font.Normal)
            color: row.isNote || !row.own ? Theme.ink : Theme.card
        }
    }
    // A group text's sender above the bubble, or the note's heading line.
    Text {
        id: headingText
        visible: row.isNote || row.sender !== ""
        // A sender heads only a customer's text, on the leading side.
        x: row.isNote ? row.start + 12 + leadSymbol.width + 10 : row.start
        y: row.isNote ? 10 : 0
        width: row.isNote ? row.end - 12 - x : row.columnWidth
        text: row.isNote ? row.heading : row.sender
        elide: row.isNote ? Text.ElideNone : Text.ElideRight
        font: row.isNote ? TypeScale.monospacedDigits(TypeScale.system(12, Font.Normal)) : TypeScale.system(11.5, Font.Normal)
        color: row.isNote ? Theme.amber : Theme.secondary
        textFormat: Text.PlainText
        wrapMode: row.isNote ? Text.Wrap : Text.NoWrap
    }
    // The note's symbol, or the sparkles of an automatic reply.
    Symbol {
        id: leadSymbol
        visible: row.isNote || row.automatic
        x: row.isNote ? row.start + 12 : automaticText.x - 4 - width
        y: row.isNote ? 11 : row.automaticY + (automaticText.height - height) / 2
        name: row.isNote ? "note.text" : "sparkles"
        size: row.isNote ? 13 : 11
        color: row.isNote ? Theme.amber : Theme.secondary
    }
    Text {
        id: automaticText
        visible: !row.isNote && row.automatic
        x: row.outbound ? row.end - width : row.start + leadSymbol.width + 4
        y: row.automaticY
        text: "Automatic reply"
        font: TypeScale.system(11.5, Font.Normal)
        color: Theme.secondary
    }
    Column {
        id: pictures
        visible: row.hasMedia
        x: row.outbound ? row.end - width : row.start
        y: row.mediaY
        spacing: 3
        Repeater {
            model: row.hasMedia ? row.media : []
            MediaView {
                required property var modelData
                x: row.outbound ? pictures.width - width : 0
                store: row.inView ? row.store : null
                mediaId: modelData.mediaId
                kind: modelData.kind
                label: modelData.label
            }
        }
    }
    Text {
        id: metaText
        objectName: "messageMeta"
        visible: !row.isNote
        x: row.outbound ? row.end - width : row.start
        y: row.metaY
        text: row.meta
        font: TypeScale.monospacedDigits(TypeScale.system(11.5, Font.Normal))
        color: Theme.tertiary
        textFormat: Text.PlainText
    }
    Symbol {
        id: failureSymbol
        visible: failureText.visible
        x: failureText.x - 4 - width
        y: failureText.y + (failureText.height - height) / 2
        name: "exclamationmark.triangle"
        size: 11
        color: row.failed ? Theme.danger : Theme.amber
    }
    Text {
        id: failureText
        objectName: "messageFailure"
        visible: !row.isNote && row.failure !== ""
        x: row.outbound ? row.end - width : row.start + failureSymbol.width + 4
        y: row.metaY + metaText.height + 3
        text: row.failure
        font: TypeScale.system(11.5, Font.Normal)
        color: row.failed ? Theme.danger : Theme.amber
        textFormat: Text.PlainText
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: row.menuAsked()
    }
}
