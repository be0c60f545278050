import QtQuick
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Coordinator
import Ostrane.Phone

// One call on the floating call card: avatar, name and a status line that counts every second,
// then Swap on a held call or Mute and Hold on the others, Open the call and End call. An
// ending or ended call keeps its name and status without buttons. The padding, the gaps and
// the name drag the panel.
Item {
    id: root

    required property CallCardState card
    required property MacCallCoordinator coordinator
    required property var shell
    // The roles of the card's rows.
    required property string callId
    required property string title
    required property string status
    required property bool held
    required property bool controls
    required property string swapTitle
    required property bool canSwap
    required property bool muted
    required property bool canMute
    required property string holdTitle
    required property bool canHold

    objectName: "cardRow"
    implicitWidth: 440
    implicitHeight: layout.implicitHeight + 24

    FloatingSurface {
        anchors.fill: parent
        radius: 16
    }
    CardDragArea {
        anchors.fill: parent
    }

    RowLayout {
        id: layout
        x: 12
        y: 12
        width: parent.width - 24
        spacing: 8

        Item {
            implicitWidth: identity.implicitWidth
            implicitHeight: identity.implicitHeight
            Layout.fillWidth: true

            RowLayout {
                id: identity
                anchors.fill: parent
                spacing: 8

                Avatar {
                    name: root.title
                    size: 32
                }
                ColumnLayout {
                    spacing: 2
                    Layout.fillWidth: true

                    Text {
                        objectName: "cardCallName"
                        text: root.title
                        font: TypeScale.system(13.5, Font.DemiBold)
                        color: Theme.ink
                        textFormat: Text.PlainText
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                    Text {
                        objectName: "cardCallStatus"
                        text: root.status
                        font: TypeScale.monospacedDigits(TypeScale.system(12.5))
                        color: Theme.inkSecondary
                        textFormat: Text.PlainText
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                }
                Item {
                    Layout.minimumWidth: 8
                    Layout.fillWidth: true
                }
            }
            CardDragArea {
                anchors.fill: parent
            }
        }

        PillButton {
            objectName: "cardSwap"
            visible: root.controls && root.held
            text: root.swapTitle
            kind: PillButtonStyle.Secondary
            compact: true
            enabled: root.canSwap
            onClicked: root.card.swap(root.callId)
        }
        RoundIconButton {
            objectName: "cardMute"
            visible: root.controls && !root.held
            symbol: root.muted ? "mic.slash.fill" : "mic.fill"
            title: root.muted ? "Unmute" : "Mute"
            kind: root.muted ? PillButtonStyle.Primary : PillButtonStyle.Secondary
            size: 32
            enabled: root.canMute
            onClicked: root.card.toggleMute(root.callId)
        }
        RoundIconButton {
            objectName: "cardHold"
            visible: root.controls && !root.held
            symbol: "pause.fill"
            title: root.holdTitle
            size: 32
            enabled: root.canHold
            onClicked: root.card.hold(root.callId)
        }
        RoundIconButton {
            objectName: "cardOpen"
            visible: root.controls
            symbol: "arrow.up.left.and.arrow.down.right"
            title: "Open the call"
            size: 32
            enabled: root.shell !== null
            onClicked: root.shell.showCall()
        }
        RoundIconButton {
            objectName: "cardHangUp"
            visible: root.controls
            symbol: "phone.down.fill"
            title: "End call"
            kind: PillButtonStyle.Danger
            size: 32
            enabled: root.shell !== null
            // A conference that would end for everyone goes to the call screen, where the user chooses.
            onClicked: if (root.coordinator.endCallOrAsk(root.callId)) root.shell.showCall()
        }
    }
}
