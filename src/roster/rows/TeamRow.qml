pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Controls as Controls
import Ostrane.Ui
import Ostrane.Roster

// One row of a Team screen group: the avatar or symbol tile, the title and its line (with a
// coworker's status, or a ring group's members under it), and the row's controls: Take, Pick
// up, the call button, the listen menu, Hang up or a queue's kind.
Item {
    id: row

    required property TeamScreenState screen
    required property string rowId
    required property string identifier
    required property string title
    required property string line
    required property bool last
    required property string avatar
    required property string symbol
    required property bool busyDot
    required property string under
    required property string badge
    required property int action
    required property string actionTitle
    required property bool actionEnabled
    required property string actionHelp
    required property string actionLabel
    required property string actionIdentifier
    required property string number
    required property bool hangUp
    required property string hangUpLabel
    required property var listenChoices
    required property string listenHelp
    required property string status
    required property int statusTone

    // TeamRowItem::Action.
    readonly property bool takes: action === 1 || action === 2
    readonly property bool picksUp: action === 3
    readonly property bool calls: action === 4

    objectName: identifier
    implicitHeight: content.implicitHeight + 20
    Accessible.role: Accessible.ListItem
    Accessible.name: title

    Rectangle {
        anchors.fill: parent
        color: hover.hovered && row.calls ? Theme.hover : "transparent"
    }
    HoverHandler {
        id: hover
    }

    RowLayout {
        id: content
        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; leftMargin: 14; rightMargin: 14 }
        spacing: 12

        Item {
            implicitWidth: 32
            implicitHeight: 32
            Layout.alignment: Qt.AlignVCenter
            Avatar {
                visible: row.avatar !== ""
                name: row.avatar
                size: 32
            }
            Rectangle {
                visible: row.avatar === ""
                anchors.fill: parent
                radius: 16
                color: Theme.controlFill
                Accessible.ignored: true
                Symbol {
                    anchors.centerIn: parent
                    name: row.symbol
                    size: 14
                    color: Theme.inkSoft
                }
            }
            Rectangle {
                visible: row.busyDot
                width: 9
                height: 9
                radius: 4.5
                x: 32 - width + 1
                y: 32 - height + 1
                color: Theme.red
                border.width: 1.5
                border.color: Theme.card
                Accessible.ignored: true
            }
        }

        ColumnLayout {
            spacing: 2
            Layout.fillWidth: true
            Layout.minimumWidth: 0

            Text {
                objectName: "teamRowTitle"
                text: row.title
                font: TypeScale.system(13.5, Font.DemiBold)
                color: Theme.ink
                textFormat: Text.PlainText
                maximumLineCount: 1
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            RowLayout {
                visible: row.line !== "" || row.status !== ""
                spacing: 6
                Layout.fillWidth: true
                Text {
                    objectName: "teamRowLine"
                    visible: row.line !== ""
                    text: row.line
                    font: TypeScale.monospacedDigits(TypeScale.system(12.5))
                    color: Theme.inkSoft
                    textFormat: Text.PlainText
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    Layout.fillWidth: row.status === ""
                    Layout.minimumWidth: 0
                }
                Text {
                    visible: row.status !== "" && row.line !== ""
                    text: "·"
                    font: TypeScale.system(12.5)
                    color: Theme.inkSoft
                }
                StatusDot {
                    visible: row.status !== ""
                    color: Theme.current.color(row.statusTone)
                }
                Text {
                    objectName: "personStatus"
                    visible: row.status !== ""
                    text: row.status
                    font: TypeScale.monospacedDigits(TypeScale.system(12.5))
                    color: Theme.inkSoft
                    textFormat: Text.PlainText
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                    Layout.minimumWidth: 0
                }
            }
            Text {
                objectName: "teamRowUnder"
                visible: row.under !== ""
                text: row.under
                font: TypeScale.system(11.5)
                color: Theme.inkSoft
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
        }

        RowLayout {
            spacing: 8
            Layout.alignment: Qt.AlignVCenter

            Text {
                visible: row.badge !== ""
                text: row.badge
                font: TypeScale.system(11, Font.DemiBold)
                color: Theme.inkSoft
                textFormat: Text.PlainText
            }
            ChoicePopUp {
                id: listenMenu
                objectName: "listenMenu-" + row.rowId
                visible: row.listenChoices.length > 0
                name: "Listen"
                choices: row.listenChoices
                implicitWidth: listenFace.implicitWidth + 20
                implicitHeight: 26
                Controls.ToolTip.visible: hovered
                Controls.ToolTip.text: row.listenHelp
                onChoose: value => row.screen.listen(row.rowId, value)
                background: ContinuousRectangle {
                    radius: height / 2
                    color: listenMenu.hovered ? Theme.hover : Theme.controlFill
                }
                contentItem: Row {
                    id: listenFace
                    spacing: 5
                    Symbol {
                        name: "headphones"
                        size: 12
                        color: Theme.ink
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        text: "Listen"
                        font: TypeScale.system(12, Font.Medium)
                        color: Theme.ink
                        textFormat: Text.PlainText
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }
            PillButton {
                objectName: "hangUpCall-" + row.rowId
                visible: row.hangUp
                text: "Hang up"
                kind: PillButtonStyle.DangerSoft
                compact: true
                Accessible.name: row.hangUpLabel
                onClicked: row.screen.askHangUp(row.rowId)
            }
            PillButton {
                objectName: row.actionIdentifier
                visible: row.takes || row.picksUp
                text: row.actionTitle
                symbol: row.takes ? "phone.arrow.up.right" : ""
                kind: row.takes ? PillButtonStyle.Positive : PillButtonStyle.Secondary
                compact: true
                enabled: row.actionEnabled
                Accessible.name: row.actionLabel
                Controls.ToolTip.visible: hovered && row.actionHelp !== ""
                Controls.ToolTip.text: row.actionHelp
                onClicked: {
                    if (row.action === 1)
                        row.screen.take(row.rowId)
                    else if (row.action === 2)
                        row.screen.takeCallback(row.rowId)
                    else
                        row.screen.pickUp(row.rowId)
                }
            }
            RoundIconButton {
                objectName: row.actionIdentifier
                visible: row.calls
                symbol: "phone.fill"
                title: row.actionTitle
                size: 28
                kind: hover.hovered ? PillButtonStyle.Positive : PillButtonStyle.Secondary
                opacity: hover.hovered ? 1 : 0.55
                onClicked: row.screen.callPerson(row.rowId)
            }
        }
    }

    Rectangle {
        visible: !row.last
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; leftMargin: 58 }
        height: 1
        color: Theme.border
    }
}
