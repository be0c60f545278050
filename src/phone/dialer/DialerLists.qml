pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls as Controls
import Ostrane.Ui
import Ostrane.Foundation
import Ostrane.Dialer
import Ostrane.OwnLine

// The list beside the dial field: the Recent and People tabs, then the rows of the chosen pane,
// or the matches of the typed text, with a note when there is nothing to show. The host owns
// `lists` (its store, text and pick) and hears its `entryCalled`; while `lists.blocking` holds
// a number it shows the block confirmation, whose toasts go to `toasts`.
//
//   DialerListsState { id: lists; store: field.store; session: root.session; text: field.text }
//   DialerLists { lists: lists; anchors.fill: parent }
FocusScope {
    id: root

    required property DialerListsState lists
    property MacToasts toasts: null

    objectName: "dialerLists"
    Accessible.role: Accessible.List
    Component.onCompleted: root.lists.appear()

    Column {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top }
        spacing: 8

        ChipTabs {
            objectName: "dialerPane"
            leftPadding: 8
            rightPadding: 8
            items: root.lists.panes
            selection: root.lists.pane
            count: item => item === "Recent" && root.lists.recentCount !== "" ? root.lists.recentCount : undefined
            onChosen: item => root.lists.choosePane(item)
        }
    }

    ListView {
        id: list
        // Room for the older-calls note below; its own height is left to the text.
        anchors {
            left: parent.left; right: parent.right; top: header.bottom; topMargin: 8
            bottom: parent.bottom; bottomMargin: older.visible ? older.implicitHeight : 0
        }
        clip: true
        model: root.lists.rows
        Controls.ScrollBar.vertical: Controls.ScrollBar { policy: Controls.ScrollBar.AsNeeded }
        delegate: DialerRow {
            width: ListView.view.width
            picked: root.lists.pick === index
            onCallRequested: root.lists.call(index)
            onBlockRequested: root.lists.block(index)
            Component.onCompleted: root.lists.rowShown(index)
        }
    }

    Text {
        id: older
        objectName: "olderCalls"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        visible: root.lists.showsOlderNote
        topPadding: 10
        bottomPadding: 10
        horizontalAlignment: Text.AlignHCenter
        text: "Older calls in Call history"
        font: TypeScale.system(10.5)
        color: Theme.inkSoft
        textFormat: Text.PlainText
    }

    Column {
        anchors { left: parent.left; right: parent.right; top: header.bottom; topMargin: 8 }
        visible: root.lists.emptyNote !== ""
        Text {
            objectName: "dialerEmpty"
            width: parent.width
            padding: 8
            text: root.lists.emptyNote
            font: TypeScale.system(12)
            color: Theme.inkSoft
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
        }
        Text {
            objectName: "dialerError"
            width: parent.width
            visible: text !== ""
            leftPadding: 8
            rightPadding: 8
            text: root.lists.errorText
            font: TypeScale.system(12)
            color: Theme.danger
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
        }
    }

    BlockCallerAlert {
        number: root.lists.blocking
        session: root.lists.session
        toasts: root.toasts
        onDone: root.lists.blocking = ""
    }
}
