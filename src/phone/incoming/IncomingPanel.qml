import QtQuick
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Phone

// One call offered to this computer: its phase, whom it calls, the caller, and while it rings
// Decline and Answer. While a call is in progress a ringing offer shows as the call-waiting
// strip instead: what answering does to that call, and Decline, "End & answer" and
// "Hold & answer". A delegate of IncomingOffersState.panels. Its header and caller lines and its
// empty areas move the floating call card that shows it (CardDragArea).
Item {
    id: root

    required property IncomingOffersState offers
    // The roles of the offers' panels.
    required property string offerId
    required property string phaseTitle
    required property bool ringing
    required property string calling
    required property string title
    required property string detail
    required property bool answeringThis
    required property bool canDecline
    required property bool canAnswer
    required property bool waiting
    required property string waitingTag
    required property string consequence
    required property bool listening
    required property string answerLabel
    required property bool canEndAndAnswer

    objectName: waiting ? "callWaiting" : "incomingPanel"
    implicitWidth: 440
    implicitHeight: layout.implicitHeight + 32

    FloatingSurface {
        anchors.fill: parent
        radius: 16
    }
    CardDragArea {
        anchors.fill: parent
    }

    ColumnLayout {
        id: layout
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 12

        Item {
            implicitHeight: header.implicitHeight
            Layout.fillWidth: true

            RowLayout {
                id: header
                anchors.fill: parent
                spacing: 7

                Symbol {
                    name: "waveform"
                    size: 12
                    color: Theme.ink
                    Accessible.ignored: true
                }
                Text {
                    objectName: root.waiting ? "waitingTag" : "incomingTag"
                    text: root.waiting ? root.waitingTag : root.phaseTitle
                    font: TypeScale.sectionFont
                    color: root.ringing ? Theme.ink : Theme.inkSoft
                    textFormat: Text.PlainText
                }
                Text {
                    objectName: "incomingCalling"
                    visible: text !== "" && !root.waiting
                    text: root.calling
                    font: TypeScale.detailFont
                    color: Theme.inkSoft
                    textFormat: Text.PlainText
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
                Item {
                    Layout.fillWidth: true
                }
            }
            CardDragArea {
                anchors.fill: parent
            }
        }

        Item {
            implicitHeight: caller.implicitHeight
            Layout.fillWidth: true

            RowLayout {
                id: caller
                anchors.fill: parent
                spacing: 4

                HeroAvatar {
                    objectName: "heroAvatar"
                    name: root.title
                    size: 52
                    ringing: root.ringing
                }
                ColumnLayout {
                    spacing: 2
                    Layout.fillWidth: true

                    Text {
                        objectName: "incomingCaller"
                        text: root.title
                        font: TypeScale.tracked(TypeScale.system(18, Font.DemiBold), -0.3)
                        color: Theme.ink
                        textFormat: Text.PlainText
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                    Text {
                        objectName: "incomingDetail"
                        visible: text !== ""
                        text: root.detail
                        font: TypeScale.monospacedDigits(TypeScale.weighted(TypeScale.controlFont, Font.Normal))
                        color: Theme.inkSoft
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                    }
                    Text {
                        objectName: "waitingConsequence"
                        visible: root.waiting
                        text: root.consequence
                        font: TypeScale.detailFont
                        color: Theme.amber
                        textFormat: Text.PlainText
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                }
            }
            CardDragArea {
                anchors.fill: parent
            }
        }

        RowLayout {
            visible: root.ringing && !root.waiting
            spacing: 8
            Layout.fillWidth: true

            PillButton {
                objectName: "decline"
                text: "Decline"
                kind: PillButtonStyle.DangerSoft
                enabled: root.canDecline
                onClicked: root.offers.decline(root.offerId)
            }
            Item {
                Layout.fillWidth: true
            }
            Spinner {
                objectName: "answeringProgress"
                visible: root.answeringThis
                size: 16
                color: Theme.inkSoft
            }
            PillButton {
                objectName: "answer"
                text: "Answer"
                symbol: "phone.fill"
                kind: PillButtonStyle.Positive
                enabled: root.canAnswer
                onClicked: root.offers.answer(root.offerId)
            }
        }

        RowLayout {
            visible: root.waiting
            spacing: 8
            Layout.fillWidth: true

            PillButton {
                objectName: "decline"
                text: "Decline"
                kind: PillButtonStyle.DangerSoft
                compact: true
                enabled: root.canDecline
                onClicked: root.offers.decline(root.offerId)
            }
            PillButton {
                objectName: "endAndAnswer"
                visible: !root.listening
                text: "End & answer"
                compact: true
                enabled: root.canEndAndAnswer
                onClicked: root.offers.endAndAnswer(root.offerId)
            }
            Item {
                Layout.fillWidth: true
            }
            Spinner {
                visible: root.answeringThis
                size: 16
                color: Theme.inkSoft
            }
            PillButton {
                objectName: "holdAndAnswer"
                text: root.answerLabel
                symbol: "phone.fill"
                kind: PillButtonStyle.Positive
                compact: true
                enabled: root.canAnswer
                onClicked: root.offers.holdAndAnswer(root.offerId)
            }
        }
    }
}
