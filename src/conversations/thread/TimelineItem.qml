import QtQuick
import Ostrane.Messaging
import Ostrane.Conversations

// One entry of the timeline: a text's bubble or a team note; a right click asks for its menu.
Item {
    id: item

    required property ThreadPaneState pane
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

    // The pane's one context menu is to show for this entry.
    signal menuAsked()

    implicitHeight: item.isNote ? note.implicitHeight : bubble.implicitHeight

    NoteBubble {
        id: note
        visible: item.isNote
        x: 28
        width: item.width - 56
        heading: item.heading
        body: item.body
    }
    MessageBubble {
        id: bubble
        visible: !item.isNote
        x: 28
        width: item.width - 56
        store: item.store
        outbound: item.outbound
        own: item.own
        automatic: item.automatic
        sender: item.sender
        body: item.body
        meta: item.meta
        failure: item.failure
        failed: item.failed
        media: item.isNote ? [] : item.media
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: item.menuAsked()
    }
}
