pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Foundation
import Ostrane.Messaging
import Ostrane.Phone
import Ostrane.Conversations

// The thread list under the chips: the Select control, the state block, the rows in day runs,
// the bulk bar while threads are chosen, and the result line of the last bulk action. The
// arrow keys move the open thread and Escape ends choosing, then closes the thread.
// The column is a layout of its own inside a plain item, so it arranges itself: nested straight
// in the screen's layout, it was at times never arranged again once the list showed as the
// threads came (its own size had not changed), and held the rows at no width.
Item {
    id: root

    required property MessagingStore store
    required property QuorvelSession session
    // The list's state under a name no delegate's own property hides.
    readonly property ThreadListState listState: list

    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight

    ThreadListState {
        id: list
        store: root.store
        session: root.session
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        spacing: 8

        RowLayout {
            visible: list.canChoose && threads.count > 0
            Layout.fillWidth: true
            Layout.leftMargin: 18
            Layout.rightMargin: 18
            Layout.topMargin: 8
            Item {
                Layout.fillWidth: true
            }
            LinkButton {
                objectName: "selectThreads"
                text: list.selecting ? "Cancel" : "Select"
                pointSize: 13
                onClicked: list.toggleSelecting()
            }
        }

        // A failed load heads the list across its width, as the other screens show theirs: a block
        // of its own height, so the rows already loaded stay whole under it.
        Item {
            visible: list.block === ThreadListState.Error
            implicitHeight: failure.implicitHeight + 8
            Layout.fillWidth: true
            ColumnLayout {
                id: failure
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.leftMargin: 20
                anchors.rightMargin: 20
                anchors.topMargin: 8
                spacing: 8
                Text {
                    objectName: "listError"
                    text: root.store ? root.store.error : ""
                    font: TypeScale.detailFont
                    color: Theme.danger
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                PillButton {
                    objectName: "retryThreads"
                    text: "Try again"
                    compact: true
                    onClicked: list.retry()
                }
            }
        }
        Text {
            visible: list.block === ThreadListState.Loading
            text: "Loading threads…"
            font: TypeScale.bodyFont
            color: Theme.secondary
            Layout.leftMargin: 20
            Layout.topMargin: 12
        }
        EmptyNote {
            visible: list.block === ThreadListState.Empty
            identifier: "noThreads"
            symbol: list.emptySymbol
            title: list.emptyTitle
            line: list.emptyLine
            Layout.fillWidth: true
            Layout.fillHeight: true
        }

        ListView {
            id: threads
            objectName: "threadList"
            visible: list.block !== ThreadListState.Empty
            model: list.rows
            clip: true
            focus: true
            activeFocusOnTab: true
            reuseItems: true
            boundsBehavior: Flickable.StopAtBounds
            bottomMargin: 20
            Layout.fillWidth: true
            Layout.fillHeight: true
            Controls.ScrollBar.vertical: Controls.ScrollBar {
                policy: Controls.ScrollBar.AsNeeded
            }
            // The day heads the first row of its run inside the row: a section delegate is not
            // built from a bound component.
            section.property: "group"
            delegate: ThreadRowView {
                id: threadRow
                list: root.listState
                heading: threadRow.ListView.section !== threadRow.ListView.previousSection ? threadRow.ListView.section : ""
                width: threads.width
                onOpened: {
                    threads.pointerFocus = true
                    threads.forceActiveFocus()
                }
            }
            // The keyboard's place: a ring inside the list's edge while Tab has brought the keys
            // here; a click on a row (or the screen's first focus) shows none.
            property bool pointerFocus: true
            onActiveFocusChanged: if (!activeFocus) pointerFocus = false
            FocusRing {
                parent: threads
                anchors.fill: parent
                anchors.margins: 3
                controlRadius: 6
                z: 2
                shown: threads.activeFocus && !threads.pointerFocus
            }
            Keys.onUpPressed: event => {
                event.accepted = list.moveBy(-1)
            }
            Keys.onDownPressed: event => {
                event.accepted = list.moveBy(1)
            }
            Keys.onEscapePressed: event => {
                event.accepted = list.escape()
            }
            Connections {
                target: list
                function onOpenRowChanged() {
                    if (list.openRow >= 0)
                        threads.positionViewAtIndex(list.openRow, ListView.Contain)
                }
            }
        }

        ContinuousRectangle {
            visible: list.chosenCount > 0
            radius: 10
            color: Theme.raised
            borderColor: Theme.line
            implicitHeight: bar.implicitHeight + 16
            Layout.fillWidth: true
            Layout.maximumWidth: root.width - 24
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            RowLayout {
                id: bar
                anchors.fill: parent
                anchors.leftMargin: 10
                anchors.rightMargin: 10
                spacing: 6
                // The count gives way to the buttons in a narrow column.
                Text {
                    objectName: "chosenCount"
                    text: list.chosenPhrase
                    font: TypeScale.monospacedDigits(TypeScale.weighted(TypeScale.detailFont, Font.DemiBold))
                    color: Theme.ink
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                    Layout.minimumWidth: 0
                }
                PillButton {
                    objectName: list.bulkStatus === "done" ? "bulkDone" : ""
                    visible: list.bulkStatus !== ""
                    text: list.bulkStatus === "done" ? "Done" : "Reopen"
                    compact: true
                    onClicked: list.applyBulkStatus()
                }
                PillButton {
                    objectName: "bulkAssign"
                    text: "Assign"
                    compact: true
                    onClicked: assignMenu.popup()
                    KitMenu {
                        id: assignMenu
                        Repeater {
                            model: list.assigneeChoices
                            KitMenuItem {
                                required property var modelData
                                text: modelData.title
                                onTriggered: list.assign(modelData.value)
                            }
                        }
                    }
                }
                PillButton {
                    objectName: "bulkDelete"
                    visible: list.isManager
                    text: "Delete"
                    compact: true
                    onClicked: list.confirmingDelete = true
                }
            }
        }

        Text {
            objectName: "listNote"
            visible: list.hasNote
            text: list.note
            font: TypeScale.detailFont
            color: Theme.secondary
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.bottomMargin: 8
        }

        ConfirmAlert {
            visible: list.confirmingDelete
            title: list.deleteTitle
            message: "Their texts and notes are deleted here for everyone on the account. Customers keep the texts on their phones."
            confirmTitle: "Delete for everyone"
            confirmName: "confirmDeleteThreads"
            onConfirmed: list.deleteChosen()
            onClosed: list.confirmingDelete = false
        }
    }
}
