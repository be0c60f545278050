import QtQuick
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Messaging
import Ostrane.Conversations

// One attachment of a text: a stored image, fetched when this item is made; the waiting or
// failure label; or a file's name and size.
Item {
    id: media

    property MessagingStore store
    property string mediaId
    /// "pending", "failed", "image", "waiting" or "file".
    property string kind
    property string label

    readonly property bool fetching: kind === "image"
    readonly property bool labelled: kind === "pending" || kind === "failed" || kind === "file" || (fetching && picture.failed)

    implicitWidth: labelled ? line.implicitWidth : picture.ready ? picture.implicitWidth : 80
    implicitHeight: labelled ? line.implicitHeight : picture.ready ? picture.implicitHeight : 60

    AttachmentImage {
        id: picture
        objectName: "attachmentImage"
        anchors.fill: parent
        visible: media.fetching && ready
        store: media.fetching ? media.store : null
        mediaId: media.fetching ? media.mediaId : ""
    }
    Spinner {
        visible: !media.labelled && !picture.ready
        anchors.centerIn: parent
        size: 16
        color: Theme.inkSoft
    }
    RowLayout {
        id: line
        visible: media.labelled
        spacing: 4
        Symbol {
            name: media.kind === "pending" ? "hourglass" : media.kind === "file" ? "paperclip" : "photo.badge.exclamationmark"
            size: 12
            color: Theme.secondary
        }
        Text {
            objectName: "attachmentLabel"
            text: media.kind === "pending" ? "Getting the attachment…" : media.kind === "file" ? media.label : "Attachment couldn’t be retrieved."
            font: TypeScale.detailFont
            color: Theme.secondary
            textFormat: Text.PlainText
        }
    }
}
