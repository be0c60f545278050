import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Calls

// The delegates and loaded components below read this file's ids directly (unbound).
// qmllint disable unqualified

// The list of calls: the call-back strip and the list's state above the calls grouped by day,
// and a spinner under them while a further page loads.
ListView {
    id: list

    required property CallsScreenState screen

    objectName: "callsList"
    clip: true
    model: screen.calls
    boundsBehavior: Flickable.StopAtBounds
    // No current row: a list keeps its current row made and moves its highlight after it, an
    // animation that never ends once a long list's estimated places keep shifting; it would run
    // on under the other screens, where this one stays mounted. Rows show the selection instead.
    currentIndex: -1
    highlightFollowsCurrentItem: false
    Controls.ScrollBar.vertical: Controls.ScrollBar {}

    header: Column {
        width: list.width

        Column {
            objectName: "unreturnedStrip"
            width: parent.width
            Repeater {
                model: list.screen.waiting
                CallBackStripRow {
                    screen: list.screen
                    width: list.width
                }
            }
        }

        StateNote {
            visible: list.screen.listState === CallsScreenState.Failed
            width: parent.width
            height: visible ? implicitHeight : 0
            symbol: "exclamationmark.triangle"
            title: "Couldn’t load your calls"
            line: list.screen.store.error
            danger: true
            PillButton {
                objectName: "retryCalls"
                text: "Try again"
                symbol: "arrow.clockwise"
                compact: true
                onClicked: list.screen.retry()
            }
        }
        LoadingRows {
            visible: list.screen.listState === CallsScreenState.FirstLoad
            width: parent.width
            height: visible ? implicitHeight : 0
            rows: 3
        }
        StateNote {
            objectName: "callsEmpty"
            visible: list.screen.listState === CallsScreenState.Empty
            width: parent.width
            height: visible ? implicitHeight : 0
            symbol: "clock"
            title: list.screen.emptyTitle
            line: list.screen.emptyLine
        }
    }

    delegate: MacCallRow {
        screen: list.screen
        width: ListView.view.width
    }

    footer: Item {
        width: list.width
        height: list.screen.loadingMore ? 40 : 12
        Spinner {
            visible: list.screen.loadingMore
            anchors.centerIn: parent
            size: 16
            color: Theme.inkSoft
        }
    }
}
