pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.App

// The pills at the right end of the status strip: calling trouble, parked calls with their
// popover, do not disturb, and the queue status chooser. Each shows only while it has
// something to say.
RowLayout {
    id: root

    required property WindowEnvironment environment

    objectName: "stripCluster"
    spacing: 8

    StripClusterState {
        id: strip
        coordinator: root.environment.calls
        shell: root.environment.shell
        session: root.environment.session
        toasts: root.environment.toasts
        parked: root.environment.parked
        line: root.environment.ownLine
        agent: root.environment.agent
    }

    StripPill {
        objectName: "troublePill"
        visible: strip.trouble !== ""
        symbol: "exclamationmark.triangle.fill"
        words: strip.trouble
        danger: true
        help: "Open Phone"
        onClicked: strip.openPhone()
    }
    StripPill {
        id: parkedPill
        objectName: "parkedPill"
        visible: strip.parkedShown
        symbol: "parkingsign"
        words: strip.parkedWords
        onClicked: strip.toggleParked()

        Popover {
            y: parkedPill.height + 8
            margins: 8
            x: parkedPill.width / 2 - width / 2
            visible: strip.showingParked
            onClosed: strip.showingParked = false
            contentItem: BoundLoader {
                focus: true
                fill: true
                active: strip.showingParked
                sourceComponent: ParkedList {
                    parked: root.environment.parked
                    coordinator: root.environment.calls
                    onClose: strip.showingParked = false
                }
            }
        }
    }
    StripPill {
        objectName: "dndPill"
        visible: strip.dndShown
        enabled: strip.dndEnabled
        symbol: "moon.fill"
        words: "Do not disturb"
        help: "Turn Do not disturb off"
        onClicked: strip.turnDoNotDisturbOff()
    }
    ChoicePopUp {
        id: queueStatus
        objectName: "queueStatus"
        visible: strip.agentShown
        enabled: strip.agentEnabled
        name: "Queue status"
        choices: strip.agentChoices
        selection: strip.agentStatus
        note: strip.agentNote !== "" ? strip.agentNote : undefined
        onChoose: value => strip.chooseStatus(value)
        implicitHeight: 28
        implicitWidth: statusRow.implicitWidth + 10 + (strip.alwaysAvailable ? 10 : 9)
        Accessible.name: "Queue status: " + strip.agentTitle
        ToolTip.text: strip.agentHelp
        ToolTip.visible: hovered
        ToolTip.delay: 700

        background: ContinuousRectangle {
            radius: 8
            color: "transparent"
        }
        contentItem: Item {
            Row {
                id: statusRow
                x: 10
                anchors.verticalCenter: parent.verticalCenter
                spacing: 7
                StatusDot {
                    anchors.verticalCenter: parent.verticalCenter
                    color: [Theme.greenBright, Theme.amber, Theme.inkSoft][strip.agentStatus]
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: strip.agentTitle
                    font: TypeScale.controlFont
                    color: Theme.ink
                }
                Symbol {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: !strip.alwaysAvailable
                    name: "chevron.down"
                    size: 9
                    color: Theme.inkSoft
                }
            }
        }
    }
}
