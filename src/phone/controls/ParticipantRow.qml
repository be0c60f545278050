import QtQuick
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Phone

// One member of a conference room: avatar, name, number and what they are doing, and for
// everyone but the person, mute, hold and remove (buttons on hover, always in the menu).
// Every press goes to the coordinator; the row changes when the room is read again.
Item {
    id: root

    required property CallControlsState controls
    required property string memberId
    required property string name
    required property string number
    required property string state
    required property bool you
    required property bool muted
    required property bool onHold

    readonly property string muteWord: root.muted ? "unmute" : "mute"
    readonly property string holdWord: root.onHold ? "unhold" : "hold"

    objectName: "participant-" + root.memberId
    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight + 14
    Accessible.role: Accessible.Grouping
    Accessible.name: root.name

    HoverHandler {
        id: hover
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.topMargin: 7
        anchors.bottomMargin: 7
        spacing: 10

        Avatar {
            name: root.name
            size: 30
        }
        ColumnLayout {
            spacing: 1
            Layout.fillWidth: true
            Text {
                text: root.name
                font: TypeScale.system(13.5, Font.DemiBold)
                color: Theme.ink
                textFormat: Text.PlainText
                maximumLineCount: 1
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Row {
                spacing: 6
                Text {
                    visible: text !== ""
                    text: root.number
                    font: TypeScale.monospacedDigits(TypeScale.detailFont)
                    color: Theme.inkSecondary
                    textFormat: Text.PlainText
                }
                Text {
                    objectName: "participantState-" + root.memberId
                    visible: text !== ""
                    text: root.state
                    font: TypeScale.detailFont
                    color: root.state === "talking" ? Theme.green : Theme.inkSecondary
                    textFormat: Text.PlainText
                }
            }
        }
        RoundIconButton {
            visible: !root.you && hover.hovered
            symbol: root.muted ? "mic.fill" : "mic.slash"
            title: root.muted ? "Unmute" : "Mute"
            size: 26
            onClicked: root.controls.memberAction(root.memberId, root.muteWord)
        }
        RoundIconButton {
            visible: !root.you && hover.hovered
            symbol: root.onHold ? "play.fill" : "pause.fill"
            title: root.onHold ? "Resume" : "Hold"
            size: 26
            onClicked: root.controls.memberAction(root.memberId, root.holdWord)
        }
        RoundIconButton {
            visible: !root.you && hover.hovered
            symbol: "person.fill.xmark"
            title: "Kick"
            size: 26
            kind: PillButtonStyle.DangerSoft
            onClicked: root.controls.memberAction(root.memberId, "kick")
        }
        KitButton {
            id: menuButton
            objectName: "participantMenu-" + root.memberId
            visible: !root.you
            implicitWidth: 24
            implicitHeight: 24
            padding: 0
            Accessible.name: root.name + "'s controls"
            onClicked: anchor.toggleChoices(root.name, [], undefined, [
                { title: root.muted ? "Unmute" : "Mute", identifier: "muteMember",
                  perform: () => root.controls.memberAction(root.memberId, root.muteWord) },
                { title: root.onHold ? "Resume" : "Hold", identifier: "holdMember",
                  perform: () => root.controls.memberAction(root.memberId, root.holdWord) },
                { title: "Kick", identifier: "kickMember",
                  perform: () => root.controls.memberAction(root.memberId, "kick") }
            ], undefined, () => {})
            contentItem: Symbol {
                name: "ellipsis.circle"
                size: 15
                color: Theme.inkSecondary
            }

            PopUpAnchor {
                id: anchor
                view: menuButton
            }
        }
    }
}
