pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Foundation
import Ostrane.Coordinator
import Ostrane.Phone

// The sheet that hands one call on: the person's other calls to merge or join with, then the
// coworkers, groups and rooms (and a typed number) to transfer to, filtered by the search
// text. Every button closes the sheet first; the coordinator reports what became of the call.
ModalFrame {
    id: root

    required property MacCallCoordinator coordinator
    required property QuorvelSession session
    required property string callId

    objectName: "transferPicker"
    width: 560
    title: picker.title
    Accessible.role: Accessible.Dialog
    onClose: root.dismiss()

    // The sheet closes; its presenter clears its flag.
    signal dismiss()

    TransferPickerState {
        id: picker
        coordinator: root.coordinator
        callId: root.callId
        session: root.session
        onDone: root.dismiss()
    }

    InputCapsule {
        symbol: "magnifyingglass"
        height: 30
        Layout.preferredHeight: 30
        Layout.fillWidth: true

        PlainTextField {
            objectName: "transferSearch"
            placeholderText: "Name, extension or number"
            maximumCharacters: 100
            text: picker.query
            focus: true
            onTextEdited: picker.query = text
        }
    }

    ScrollView {
        id: scroll
        Layout.fillWidth: true
        Layout.preferredHeight: 380
        contentWidth: availableWidth

        ColumnLayout {
            width: scroll.availableWidth
            spacing: 0

            Text {
                visible: picker.showsCalls
                text: "Your calls"
                font: TypeScale.weighted(TypeScale.detailFont, Font.Medium)
                color: Theme.inkSecondary
                textFormat: Text.PlainText
                Layout.topMargin: 4
                Layout.bottomMargin: 6
            }
            Repeater {
                model: picker.showsCalls ? picker.otherCalls : null
                delegate: TransferCard {
                    id: callRow
                    required property string otherId
                    required property string title
                    required property string status
                    required property string mergeTitle
                    required property bool room
                    required property bool joins
                    required property int index

                    first: index === 0
                    implicitHeight: callLine.implicitHeight + 20
                    Layout.fillWidth: true
                    Layout.bottomMargin: last ? 12 : 0

                    RowLayout {
                        id: callLine
                        anchors.fill: parent
                        anchors.leftMargin: 16
                        anchors.rightMargin: 16
                        spacing: 12
                        Avatar {
                            name: callRow.title
                            size: 36
                        }
                        ColumnLayout {
                            spacing: 2
                            Layout.fillWidth: true
                            Text {
                                text: callRow.title
                                font: TypeScale.weighted(TypeScale.bodyFont, Font.Medium)
                                color: Theme.ink
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                Layout.fillWidth: true
                            }
                            Text {
                                text: callRow.status
                                font: TypeScale.detailFont
                                color: Theme.inkSecondary
                                textFormat: Text.PlainText
                            }
                        }
                        PillButton {
                            objectName: "merge-" + callRow.otherId
                            visible: callRow.mergeTitle !== ""
                            text: callRow.mergeTitle
                            kind: callRow.room ? PillButtonStyle.Primary : PillButtonStyle.Secondary
                            compact: true
                            Layout.fillWidth: false
                            onClicked: picker.merge(callRow.otherId)
                        }
                        PillButton {
                            objectName: "join-" + callRow.otherId
                            visible: callRow.joins
                            text: "Join"
                            kind: PillButtonStyle.Primary
                            compact: true
                            Layout.fillWidth: false
                            onClicked: picker.join(callRow.otherId)
                        }
                    }
                }
            }
            Text {
                objectName: "transferStatus"
                visible: text !== ""
                text: picker.statusLine
                font: TypeScale.detailFont
                color: Theme.inkSecondary
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                Layout.fillWidth: true
                Layout.topMargin: 8
                Layout.bottomMargin: 8
            }
            Repeater {
                model: picker.targets
                delegate: ColumnLayout {
                    id: target
                    required property string key
                    required property string number
                    required property string name
                    required property string detail
                    required property string kind
                    required property string section
                    required property bool first
                    required property bool last
                    required property bool voicemail
                    required property bool talksFirst

                    spacing: 0
                    Layout.fillWidth: true
                    Layout.bottomMargin: last ? 12 : 0

                    Text {
                        visible: target.first
                        text: target.section
                        font: TypeScale.weighted(TypeScale.detailFont, Font.Medium)
                        color: Theme.inkSecondary
                        textFormat: Text.PlainText
                        Layout.topMargin: 4
                        Layout.bottomMargin: 6
                    }
                    TransferCard {
                        first: target.first
                        last: target.last
                        implicitHeight: targetLine.implicitHeight + 20
                        Layout.fillWidth: true

                        RowLayout {
                            id: targetLine
                            anchors.fill: parent
                            anchors.leftMargin: 16
                            anchors.rightMargin: 16
                            spacing: 12

                            Avatar {
                                visible: target.kind === "person"
                                name: target.name
                                size: 36
                            }
                            Rectangle {
                                visible: target.kind !== "person"
                                implicitWidth: 36
                                implicitHeight: 36
                                radius: 18
                                color: Theme.fill
                                Symbol {
                                    anchors.centerIn: parent
                                    name: target.kind === "group" ? "person.2.fill"
                                                                  : (target.kind === "room" ? "person.3.fill" : "number")
                                    size: 14
                                    color: Theme.inkSecondary
                                }
                            }
                            ColumnLayout {
                                spacing: 2
                                Layout.fillWidth: true
                                Text {
                                    text: target.name
                                    font: TypeScale.weighted(TypeScale.bodyFont, Font.Medium)
                                    color: Theme.ink
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    Layout.fillWidth: true
                                }
                                Text {
                                    text: target.detail
                                    font: TypeScale.monospacedDigits(TypeScale.detailFont)
                                    color: Theme.inkSecondary
                                    textFormat: Text.PlainText
                                }
                            }
                            RoundIconButton {
                                objectName: "voicemailTo-" + target.number
                                visible: target.voicemail
                                symbol: "recordingtape"
                                title: "Send to " + target.name + "’s voicemail"
                                size: 30
                                onClicked: picker.sendToVoicemail(target.key)
                            }
                            PillButton {
                                objectName: "talkFirst-" + target.number
                                visible: target.talksFirst
                                text: "Talk first"
                                compact: true
                                Layout.fillWidth: false
                                onClicked: picker.talkFirst(target.key)
                            }
                            PillButton {
                                objectName: "transferTo-" + target.number
                                text: "Transfer"
                                kind: PillButtonStyle.Primary
                                compact: true
                                Layout.fillWidth: false
                                onClicked: picker.transferTo(target.key)
                            }
                        }
                    }
                }
            }
        }
    }
}
