pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Foundation
import Ostrane.Messaging
import Ostrane.Coordinator
import Ostrane.Phone
import Ostrane.Conversations

// The right-hand pane: the note to choose a thread, the loading line, the load error with
// "Try again", or the open thread with its heading, actions, timeline and composer.
Item {
    id: root

    required property MessagingStore store
    required property QuorvelSession session
    required property MacCallCoordinator calls

    ThreadPaneState {
        id: pane
        store: root.store
        session: root.session
        calls: root.calls
    }

    StateNote {
        visible: pane.mode === ThreadPaneState.NoThread
        anchors.fill: parent
        symbol: "bubble.left.and.bubble.right"
        title: "Choose a thread"
        line: "Texts with that customer show here, newest at the bottom."
        identifier: "noThread"
    }
    Text {
        visible: pane.mode === ThreadPaneState.Loading
        anchors.centerIn: parent
        text: "Loading the thread…"
        font: TypeScale.bodyFont
        color: Theme.secondary
    }
    ColumnLayout {
        visible: pane.mode === ThreadPaneState.Failed
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 8
        Text {
            objectName: "threadError"
            text: root.store ? root.store.threadError : ""
            font: TypeScale.bodyFont
            color: Theme.danger
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        PillButton {
            text: "Try again"
            compact: true
            onClicked: pane.retry()
        }
    }

    ColumnLayout {
        visible: pane.mode === ThreadPaneState.Thread
        anchors.fill: parent
        spacing: 0

        RowLayout {
            spacing: 8
            Layout.fillWidth: true
            Layout.minimumHeight: 64
            Layout.leftMargin: 22
            Layout.rightMargin: 16
            Avatar {
                name: pane.title
                size: 36
            }
            ColumnLayout {
                spacing: 2
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                RowLayout {
                    spacing: 6
                    Layout.fillWidth: true
                    Symbol {
                        visible: pane.groupText
                        name: "person.2"
                        size: 12
                        color: Theme.secondary
                    }
                    Text {
                        objectName: "threadHeading"
                        text: pane.title
                        font: TypeScale.tracked(TypeScale.system(15, Font.DemiBold), -0.2)
                        color: Theme.ink
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        Layout.fillWidth: true
                        Layout.minimumWidth: 0
                    }
                }
                RowLayout {
                    // Without a line under it the title stands centred beside the avatar.
                    visible: pane.detail !== "" || pane.optedOut
                    spacing: 8
                    Text {
                        visible: text !== ""
                        text: pane.detail
                        font: TypeScale.monospacedDigits(TypeScale.system(12.5, Font.Normal))
                        color: Theme.secondary
                        textFormat: Text.PlainText
                    }
                    Text {
                        visible: pane.optedOut
                        text: "Opted out"
                        font: TypeScale.system(11, Font.DemiBold)
                        color: Theme.danger
                    }
                }
            }
            PopUpButton {
                objectName: "assignee"
                name: "Assigned to"
                choices: pane.assigneeChoices
                selection: pane.assigneeSelection
                onChosen: value => pane.chooseAssignee(value)
            }
            PillButton {
                objectName: "markDone"
                text: pane.statusTitle
                compact: true
                onClicked: pane.toggleStatus()
            }
            PillButton {
                objectName: "callCustomer"
                visible: pane.canCall
                text: "Call"
                symbol: "phone.fill"
                kind: PillButtonStyle.Positive
                compact: true
                Accessible.name: "Call " + pane.title
                onClicked: pane.callCustomer()
            }
            RoundIconButton {
                objectName: "threadMore"
                visible: pane.canChoose
                symbol: "ellipsis.circle"
                title: "More actions for " + pane.title
                size: 28
                onClicked: more.popup()
                KitMenu {
                    id: more
                    KitMenuItem {
                        text: pane.pinned ? "Unpin thread" : "Pin thread"
                        onTriggered: pane.togglePin()
                    }
                    KitMenuItem {
                        visible: pane.hasCustomerNumber
                        height: visible ? implicitHeight : 0
                        text: pane.blocked ? "Unblock number" : "Block number"
                        onTriggered: pane.toggleBlock()
                    }
                    KitMenuSeparator {
                        visible: pane.isManager
                        height: visible ? implicitHeight : 0
                    }
                    KitMenuItem {
                        visible: pane.isManager
                        height: visible ? implicitHeight : 0
                        text: "Delete thread…"
                        onTriggered: deleteThread.open()
                    }
                }
            }
        }
        Text {
            visible: pane.blocked
            text: "Blocked. Their texts are kept here, with no alerts."
            font: TypeScale.detailFont
            color: Theme.secondary
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.bottomMargin: 8
        }
        Rectangle {
            color: Theme.line
            Layout.fillWidth: true
            Layout.preferredHeight: 1
        }
        Text {
            objectName: "actionError"
            visible: pane.actionError !== ""
            text: pane.actionError
            font: TypeScale.detailFont
            color: Theme.danger
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 10
        }

        ListView {
            id: timeline
            objectName: "timeline"
            model: pane.timeline
            clip: true
            spacing: 12
            // Rows of either kind are kept and reused as they scroll out and in.
            reuseItems: true
            boundsBehavior: Flickable.StopAtBounds
            topMargin: pane.canLoadOlder ? 56 : 16
            bottomMargin: 16
            verticalLayoutDirection: ListView.TopToBottom
            Layout.fillWidth: true
            Layout.fillHeight: true
            Controls.ScrollBar.vertical: Controls.ScrollBar {
                policy: Controls.ScrollBar.AsNeeded
            }
            delegate: TimelineItem {
                id: entry
                store: root.store
                width: timeline.width
                // Pictures are fetched once their text is within view: not while in the cache,
                // nor before a newly opened thread stands at its end.
                inView: entry.hasMedia && timeline.settled
                        && entry.y + entry.height > timeline.contentY
                        && entry.y < timeline.contentY + timeline.height
                onMenuAsked: entryMenu.show(entry)
            }
            // "Show earlier" stands in the top margin above the first text and scrolls with it.
            // It is no header: Qt 6.4 never made this file's header (a file of bound components).
            PillButton {
                parent: timeline
                objectName: "showEarlier"
                visible: pane.canLoadOlder && y > -height
                x: (timeline.width - width) / 2
                y: timeline.originY - timeline.contentY - timeline.topMargin + 12
                z: 2
                text: "Show earlier"
                compact: true
                onClicked: pane.loadOlder()
            }
            // Newest at the bottom: opened scrolled to its end, and kept there while it is.
            property bool atEnd: true
            property string shownThread
            // The thread on show has been put at its end once: the rows laid out on the way
            // there were never in view.
            property bool settled: false
            // Only a move up leaves the end: rows that grow as their pictures arrive push the
            // end further down without moving the view, and the list follows them there.
            property real lastContentY: 0
            onContentYChanged: {
                if (contentY < lastContentY - 0.5 || atYEnd)
                    atEnd = atYEnd
                lastContentY = contentY
            }
            onCountChanged: if (atEnd) toEnd.restart()
            // Images that arrive make their rows taller after the scroll to the end, and a
            // smaller window shows less: the end stays in view.
            onContentHeightChanged: if (atEnd) toEnd.restart()
            onHeightChanged: if (atEnd) toEnd.restart()
            // Scrolls once the list has laid out what just arrived.
            Timer {
                id: toEnd
                interval: 0
                // Unless the person scrolled away meanwhile.
                onTriggered: {
                    if (timeline.atEnd)
                        timeline.positionViewAtEnd()
                    timeline.settled = true
                }
            }
            // Earlier texts arrive above the first row, one insertion each: the row that was
            // on top is followed down the list and put back where it stood once all are in.
            property real keptOffset: 0
            property bool keepingPlace: false
            property int keptIndex: -1
            function keepPlace() {
                timeline.keepingPlace = false
                timeline.forceLayout()
                timeline.positionViewAtIndex(timeline.keptIndex, ListView.Beginning)
                timeline.contentY -= timeline.keptOffset
            }
            // Puts the row back once every insertion of one arrival is in.
            Timer {
                id: keepPlaceSoon
                interval: 0
                onTriggered: timeline.keepPlace()
            }
            Connections {
                target: timeline.model
                function onRowsAboutToBeInserted(parent: var, first: int, last: int) {
                    if (timeline.keepingPlace || first !== 0 || timeline.atEnd)
                        return
                    const top = timeline.itemAtIndex(0)
                    if (top === null)
                        return
                    timeline.keepingPlace = true
                    timeline.keptIndex = 0
                    timeline.keptOffset = top.y - timeline.contentY
                    keepPlaceSoon.restart()
                }
                function onRowsInserted(parent: var, first: int, last: int) {
                    if (timeline.keepingPlace && first <= timeline.keptIndex)
                        timeline.keptIndex += last - first + 1
                }
            }
            Connections {
                target: pane
                // The pane tells every rebuild under this name: only another thread starts at
                // the end again, not a reload or an earlier page of the same one.
                function onThreadIdChanged() {
                    if (timeline.shownThread === pane.threadId)
                        return
                    timeline.shownThread = pane.threadId
                    timeline.atEnd = true
                    timeline.settled = false
                    toEnd.restart()
                }
            }
        }
        Rectangle {
            color: Theme.line
            Layout.fillWidth: true
            Layout.preferredHeight: 1
        }
        ComposerView {
            store: root.store
            session: root.session
            calls: root.calls
            Layout.fillWidth: true
        }
    }

    // The context menu of the timeline entry under the pointer.
    KitMenu {
        id: entryMenu
        property string body
        property string itemId
        property bool isNote
        property bool canDelete
        function show(entry: TimelineItem) {
            body = entry.body
            itemId = entry.itemId
            isNote = entry.isNote
            canDelete = entry.canDelete
            popup()
        }
        KitMenuItem {
            visible: entryMenu.body !== ""
            height: visible ? implicitHeight : 0
            text: "Copy"
            onTriggered: pane.copy(entryMenu.body)
        }
        KitMenuItem {
            visible: !entryMenu.isNote && pane.isManager
            height: visible ? implicitHeight : 0
            text: "Delete text…"
            onTriggered: deleteText.open()
        }
        KitMenuItem {
            visible: entryMenu.isNote && entryMenu.canDelete
            height: visible ? implicitHeight : 0
            text: "Delete note"
            onTriggered: pane.deleteNote(entryMenu.itemId)
        }
    }
    ConfirmAlert {
        id: deleteText
        title: "Delete this text?"
        message: "It's deleted here for everyone on the account, never from the customer's phone."
        confirmTitle: "Delete for everyone"
        confirmName: "confirmDeleteText"
        onConfirmed: pane.deleteText(entryMenu.itemId)
    }
    ConfirmAlert {
        id: deleteThread
        title: "Delete this thread?"
        message: pane.deleteThreadMessage
        confirmTitle: "Delete for everyone"
        confirmName: "confirmDeleteThread"
        onConfirmed: pane.deleteThread()
    }
}
