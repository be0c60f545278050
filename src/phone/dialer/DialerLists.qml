pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls as Controls
import Ostrane.Ui
import Ostrane.Dialer

// The list beside the dial field: the Recent and People tabs, then the rows of the chosen pane,
// or the matches of the typed text, with a note when there is nothing to show. The host owns
// `state` (its store, text and pick) and hears its `entryCalled`; while `state.blocking` holds
// a number it shows the block confirmation.
//
//   DialerListsState { id: lists; store: field.store; session: root.session; text: field.text }
//   DialerLists { state: lists; anchors.fill: parent }
FocusScope {
    id: root

    required property DialerListsState state

    objectName: "dialerLists"
    Accessible.role: Accessible.List
    Component.onCompleted: root.state.appear()

    Column {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top }
        spacing: 8

        ChipTabs {
            objectName: "dialerPane"
            leftPadding: 8
            rightPadding: 8
            items: root.state.panes
            selection: root.state.pane
            count: item => item === "Recent" && root.state.recentCount !== "" ? root.state.recentCount : undefined
            onChosen: item => root.state.choosePane(item)
        }
    }

    ListView {
        id: list
        anchors { left: parent.left; right: parent.right; top: header.bottom; topMargin: 8; bottom: parent.bottom }
        clip: true
        bottomMargin: 12
        model: root.state.rows
        Controls.ScrollBar.vertical: Controls.ScrollBar { policy: Controls.ScrollBar.AsNeeded }
        delegate: DialerRow {
            width: ListView.view.width
            picked: root.state.pick === index
            onCallRequested: root.state.call(index)
            onBlockRequested: root.state.block(index)
            Component.onCompleted: root.state.rowShown(index)
        }
        footer: Text {
            objectName: "olderCalls"
            width: ListView.view.width
            height: visible ? implicitHeight + 20 : 0
            visible: root.state.showsOlderNote
            topPadding: 10
            horizontalAlignment: Text.AlignHCenter
            text: "Older calls in Call history"
            font: TypeScale.system(10.5)
            color: Theme.inkSoft
            textFormat: Text.PlainText
        }
    }

    Column {
        anchors { left: parent.left; right: parent.right; top: header.bottom; topMargin: 8 }
        visible: root.state.emptyNote !== ""
        Text {
            objectName: "dialerEmpty"
            width: parent.width
            padding: 8
            text: root.state.emptyNote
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
            text: root.state.errorText
            font: TypeScale.system(12)
            color: Theme.danger
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
        }
    }
}
