import QtQuick
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Conversations

// One thread of the list: the unread dot or the choice mark, the avatar, the title with its
// pin and group marks and time, the preview, and the details with the assignee. A click opens
// the thread (a Ctrl+click chooses it); the context menu changes it.
Item {
    id: row

    required property ThreadListState list
    required property string threadId
    required property string title
    required property string preview
    required property string time
    required property string detail
    required property string assignee
    required property string status
    required property bool unread
    required property bool pinned
    required property bool groupText
    required property bool selected
    required property int chosen

    /// The day over the first row of its run; empty for the others.
    property string heading
    readonly property real headingHeight: heading.length > 0 ? dayLabel.implicitHeight + 12 : 0

    signal opened()

    objectName: "threadRow"
    implicitHeight: headingHeight + content.implicitHeight + 18 + 2
    Accessible.role: Accessible.ListItem
    Accessible.name: title

    SectionLabel {
        id: dayLabel
        objectName: "dayHeading"
        visible: row.heading.length > 0
        title: row.heading
        x: 20
        y: 6
        width: row.width - 40
    }
    ContinuousRectangle {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        anchors.topMargin: row.headingHeight + 1
        anchors.bottomMargin: 1
        radius: 8
        color: row.selected || row.chosen === 1 ? Theme.selection : hover.hovered ? Theme.hover : "transparent"
    }
    HoverHandler {
        id: hover
    }
    TapHandler {
        id: tap
        onTapped: {
            row.opened()
            row.list.open(row.threadId, (tap.point.modifiers & Qt.ControlModifier) !== 0)
        }
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        enabled: row.list.canChoose
        onTapped: menu.popup()
    }

    RowLayout {
        id: content
        anchors {
            left: parent.left
            right: parent.right
            top: parent.top
            leftMargin: 18
            rightMargin: 18
            topMargin: row.headingHeight + 10
        }
        spacing: 8

        Item {
            implicitWidth: row.chosen >= 0 ? mark.implicitWidth : 7
            implicitHeight: row.chosen >= 0 ? mark.implicitHeight : 7
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: row.chosen >= 0 ? 2 : 14
            Symbol {
                id: mark
                visible: row.chosen >= 0 || row.unread
                name: row.chosen === 1 ? "checkmark.circle.fill" : row.chosen === 0 ? "circle" : "circle.fill"
                size: row.chosen >= 0 ? 15 : 7
                color: row.chosen === 0 ? Theme.secondary : Theme.accent
                Accessible.name: row.chosen === 1 ? "Chosen" : row.chosen === 0 ? "Not chosen" : "Unread"
            }
        }
        Avatar {
            name: row.title
            size: 34
            Layout.alignment: Qt.AlignTop
        }
        ColumnLayout {
            spacing: 2
            Layout.fillWidth: true
            Layout.minimumWidth: 0

            RowLayout {
                spacing: 6
                Layout.fillWidth: true
                Symbol {
                    visible: row.pinned
                    name: "pin.fill"
                    size: 10
                    color: Theme.tertiary
                    Accessible.name: "Pinned"
                }
                Symbol {
                    visible: row.groupText
                    name: "person.2"
                    size: 10
                    color: Theme.tertiary
                }
                Text {
                    objectName: "threadTitle"
                    text: row.title
                    font: TypeScale.system(13.5, row.unread ? Font.DemiBold : Font.Medium)
                    color: Theme.ink
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    Layout.fillWidth: true
                    Layout.minimumWidth: 0
                }
                Text {
                    text: row.time
                    font: TypeScale.monospacedDigits(TypeScale.system(11.5, Font.Normal))
                    color: row.unread ? Theme.ink : Theme.tertiary
                    textFormat: Text.PlainText
                }
            }
            Text {
                objectName: "threadPreview"
                text: row.preview
                font: TypeScale.system(12.5, Font.Normal)
                color: row.unread ? Theme.ink : Theme.secondary
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                Layout.fillWidth: true
            }
            RowLayout {
                spacing: 6
                Layout.fillWidth: true
                Text {
                    text: row.detail
                    font: TypeScale.system(11.5, Font.Normal)
                    color: Theme.tertiary
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    Layout.fillWidth: true
                    Layout.minimumWidth: 0
                }
                Text {
                    text: row.assignee
                    font: TypeScale.system(11.5, Font.Normal)
                    color: Theme.tertiary
                    textFormat: Text.PlainText
                }
            }
        }
    }

    KitMenu {
        id: menu
        KitMenuItem {
            text: row.status === "open" ? "Done" : "Reopen"
            onTriggered: row.list.toggleStatus(row.threadId)
        }
        KitMenuItem {
            text: row.pinned ? "Unpin" : "Pin"
            onTriggered: row.list.togglePin(row.threadId)
        }
        KitMenuSeparator {
            visible: row.list.isManager
            height: visible ? implicitHeight : 0
        }
        KitMenuItem {
            text: "Delete thread…"
            visible: row.list.isManager
            height: visible ? implicitHeight : 0
            onTriggered: row.list.askDelete(row.threadId)
        }
    }
}
