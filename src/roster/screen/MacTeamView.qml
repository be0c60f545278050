pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Foundation
import Ostrane.Coordinator
import Ostrane.Team
import Ostrane.OwnLine
import Ostrane.Phone
import Ostrane.Roster

// The Team section: the header with the free count and the own status picker, the own status
// card, then the live column (waiting callers, parked calls, callbacks, queues, calls in
// progress) beside the people and ring groups, or above them in a narrow window.
Item {
    id: root

    required property QuorvelSession session
    required property MacToasts toasts
    property MacCallCoordinator coordinator: null
    property MacTenantLive tenantLive: null
    property OwnAgentStore agentStore: null
    property OwnLineStore ownLineStore: null

    objectName: "teamView"

    TeamScreenState {
        id: teamScreen
        session: root.session
        toasts: root.toasts
        coordinator: root.coordinator
        live: root.tenantLive
        agent: root.agentStore
        ownLine: root.ownLineStore
    }
    Component.onCompleted: teamScreen.start()
    Component.onDestruction: teamScreen.stop()

    // The page scrolls so that the control with the keyboard stands whole in view.
    Connections {
        target: root.Window.window
        function onActiveFocusItemChanged() {
            ScrollReveal.reveal(scroller.contentItem, root.Window.activeFocusItem, 12);
        }
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.page
    }

    Controls.ScrollView {
        id: scroller
        anchors.fill: parent
        contentWidth: availableWidth
        Controls.ScrollBar.vertical.policy: Controls.ScrollBar.AsNeeded

        ColumnLayout {
            id: page
            readonly property bool wide: root.width >= 860
            x: 24
            y: 16
            width: Math.min(1120, scroller.availableWidth - 48)
            spacing: 20

            PageHeader {
                title: "Team"
                subtitle: teamScreen.freeSummary
                Layout.fillWidth: true
                StatusSegments {
                    objectName: "statusPicker"
                    visible: teamScreen.showsPicker
                    enabled: !teamScreen.agentSaving
                    status: teamScreen.agentStatus
                    allowBreaks: teamScreen.allowBreaks
                    onChosen: status => teamScreen.chooseStatus(status)
                }
            }

            RowLayout {
                visible: teamScreen.agentCard === "error"
                spacing: 8
                Text {
                    text: teamScreen.agentError
                    font: TypeScale.system(12.5)
                    color: Theme.danger
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                PillButton {
                    objectName: "retryAgent"
                    text: "Try again"
                    compact: true
                    onClicked: teamScreen.retryAgent()
                }
            }
            PanelBackground {
                visible: teamScreen.agentCard === "card"
                implicitHeight: ownRow.implicitHeight + 20
                Layout.fillWidth: true
                RowLayout {
                    id: ownRow
                    anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; leftMargin: 14; rightMargin: 14 }
                    spacing: 10
                    StatusDot {
                        color: teamScreen.agentStatus === "available" ? Theme.green
                             : teamScreen.agentStatus === "onBreak" ? Theme.amber : Theme.inkSoft
                    }
                    Text {
                        objectName: "ownStatus"
                        text: teamScreen.ownStatus
                        font: TypeScale.system(13.5, Font.DemiBold)
                        color: Theme.ink
                        textFormat: Text.PlainText
                    }
                    Text {
                        visible: text !== ""
                        text: teamScreen.ownNote
                        font: TypeScale.system(12.5)
                        color: Theme.inkSoft
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                        Layout.minimumWidth: 0
                    }
                    Item {
                        visible: teamScreen.ownNote === ""
                        Layout.fillWidth: true
                    }
                    Text {
                        objectName: "ownQueues"
                        text: teamScreen.ownQueues
                        font: TypeScale.system(12.5)
                        color: Theme.inkSoft
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        Layout.maximumWidth: 320
                    }
                }
            }

            GridLayout {
                columns: page.wide ? 2 : 1
                columnSpacing: 24
                rowSpacing: 20
                Layout.fillWidth: true

                // The live column.
                ColumnLayout {
                    spacing: 20
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    Layout.minimumWidth: 0

                    ContinuousRectangle {
                        objectName: "teamUnavailable"
                        visible: teamScreen.showsUnavailable
                        radius: 10
                        color: Theme.amberWash
                        implicitHeight: unavailableText.implicitHeight + 20
                        Layout.fillWidth: true
                        Row {
                            anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; leftMargin: 14; rightMargin: 14 }
                            spacing: 8
                            Symbol {
                                name: "exclamationmark.triangle"
                                size: 13
                                color: Theme.amber
                            }
                            Text {
                                id: unavailableText
                                width: parent.width - 21
                                text: "Live status isn’t available right now. Calls in progress and who’s free can’t be shown."
                                font: TypeScale.system(12.5)
                                color: Theme.amber
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                            }
                        }
                    }
                    TeamGroup {
                        objectName: "teamWaiting"
                        visible: rows.count > 0
                        screen: teamScreen
                        title: "Waiting"
                        rows: teamScreen.waiting
                        Layout.fillWidth: true
                    }
                    TeamGroup {
                        objectName: "teamParked"
                        visible: rows.count > 0
                        screen: teamScreen
                        title: "Parked"
                        rows: teamScreen.parked
                        Layout.fillWidth: true
                    }
                    TeamGroup {
                        objectName: "teamCallbacks"
                        visible: rows.count > 0
                        screen: teamScreen
                        title: "Callbacks"
                        rows: teamScreen.callbacks
                        Layout.fillWidth: true
                    }
                    TeamGroup {
                        objectName: "teamQueues"
                        visible: rows.count > 0
                        screen: teamScreen
                        title: "Queues"
                        counted: false
                        rows: teamScreen.queues
                        Layout.fillWidth: true
                    }
                    Row {
                        objectName: "allQuiet"
                        visible: teamScreen.allQuiet
                        spacing: 6
                        Symbol {
                            name: "checkmark"
                            size: 13
                            color: Theme.inkSoft
                        }
                        Text {
                            text: "All quiet. No one’s on a call and nothing is parked."
                            font: TypeScale.system(12.5)
                            color: Theme.inkSoft
                            textFormat: Text.PlainText
                        }
                    }
                    TeamGroup {
                        objectName: "teamCalls"
                        visible: rows.count > 0
                        screen: teamScreen
                        title: "On calls now"
                        rows: teamScreen.calls
                        Layout.fillWidth: true
                    }
                }

                // The people column.
                ColumnLayout {
                    spacing: 20
                    Layout.preferredWidth: page.wide ? 330 : -1
                    Layout.fillWidth: !page.wide
                    Layout.alignment: Qt.AlignTop

                    ColumnLayout {
                        objectName: "teamPeople"
                        spacing: 8
                        Layout.fillWidth: true
                        RowLayout {
                            Layout.fillWidth: true
                            SectionLabel {
                                title: "People"
                            }
                            Item {
                                Layout.fillWidth: true
                                Layout.minimumWidth: 8
                            }
                            ChipTabs {
                                objectName: "peopleFilter"
                                tabPrefix: "peopleFilter-"
                                visible: teamScreen.statusesKnown
                                items: teamScreen.filters
                                selection: teamScreen.filter
                                label: key => teamScreen.filterTitle(key)
                                onChosen: key => teamScreen.filter = key
                            }
                        }
                        PanelBackground {
                            clip: true
                            implicitHeight: peopleColumn.implicitHeight
                            Layout.fillWidth: true
                            Column {
                                id: peopleColumn
                                width: parent.width
                                LoadingRows {
                                    visible: teamScreen.peopleState === "loading"
                                    width: parent.width
                                    rows: 4
                                }
                                Text {
                                    objectName: teamScreen.peopleState === "empty" ? "peopleEmpty" : "peopleFailed"
                                    visible: teamScreen.peopleState === "empty" || teamScreen.peopleState === "failed"
                                    width: parent.width
                                    padding: 14
                                    text: teamScreen.peopleNote
                                    font: TypeScale.system(12.5)
                                    color: Theme.inkSoft
                                    textFormat: Text.PlainText
                                    wrapMode: Text.Wrap
                                }
                                // Only the people in view are made: a Team can be hundreds.
                                RowsInView {
                                    objectName: "peopleRows"
                                    page: scroller.contentItem as Flickable
                                    width: parent.width
                                    model: teamScreen.people
                                    Accessible.role: Accessible.List
                                    Accessible.name: "People"
                                    delegate: TeamRow {
                                        screen: teamScreen
                                        width: peopleColumn.width
                                    }
                                }
                            }
                        }
                    }
                    TeamGroup {
                        objectName: "teamRingGroups"
                        visible: rows.count > 0
                        screen: teamScreen
                        title: "Ring groups"
                        counted: false
                        rows: teamScreen.ringGroups
                        Layout.fillWidth: true
                    }
                }
            }
            Item {
                Layout.preferredHeight: 4
            }
        }
    }

    ConfirmAlert {
        id: hangUpAlert
        objectName: "hangUpAlert"
        title: "Hang up this call?"
        message: teamScreen.hangUpMessage
        confirmTitle: "Hang up"
        confirmName: "confirmHangUp"
        cancelName: "cancelHangUp"
        property string callId
        onConfirmed: teamScreen.confirmHangUp(callId)
        onClosed: teamScreen.cancelHangUp()
    }
    Connections {
        target: teamScreen
        function onHangingUpChanged() {
            if (teamScreen.hangingUp !== "") {
                hangUpAlert.callId = teamScreen.hangingUp
                hangUpAlert.open()
            }
        }
    }
}
