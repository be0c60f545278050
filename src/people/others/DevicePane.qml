pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Foundation
import Ostrane.Contacts
import Ostrane.Coordinator
import Ostrane.Shell
import Ostrane.People

// The pane of a person from the desktop's address book: the header with Call (a chooser when
// there are several numbers), the calling notice, and the numbers, each with "Search Calls"
// and a call button. Their calls are looked up only when asked.
ColumnLayout {
    id: pane

    required property DeviceContacts device
    required property string personId
    required property MacCallCoordinator coordinator
    required property MacShell shell

    objectName: "devicePane"
    spacing: 20

    PaneCalling {
        id: calling
        coordinator: pane.coordinator
    }
    readonly property DevicePaneState person: DevicePaneState {
        device: pane.device
        personId: pane.personId
    }

    PersonHeader {
        id: header
        name: pane.person.name
        line: "On " + PlatformWords.thisComputer + ". Only you see it."
        callEnabled: pane.person.count > 0 && !calling.blocks
        Layout.fillWidth: true
        onCallPressed: {
            if (pane.person.onlyNumber !== "")
                calling.call(pane.person.onlyNumber, pane.person.name);
            else
                chooser.open();
        }
    }
    CallingNoticeLine {
        calling: calling
        Layout.fillWidth: true
    }

    ColumnLayout {
        spacing: 8
        Layout.fillWidth: true
        Text {
            text: "Phone numbers"
            font: TypeScale.headlineFont
            color: Theme.ink
            textFormat: Text.PlainText
        }
        ContinuousRectangle {
            radius: 10
            color: Theme.card
            borderColor: Theme.border
            Layout.fillWidth: true
            implicitHeight: numbers.implicitHeight
            // In a positioner, not a layout, as a shared contact's numbers are.
            Column {
                id: numbers
                anchors.left: parent.left
                anchors.right: parent.right
                Repeater {
                    model: pane.person
                    delegate: Item {
                        id: numberRow
                        required property int index
                        required property string number
                        required property string formatted
                        required property string searchKey
                        width: numbers.width
                        implicitHeight: numberLine.implicitHeight + 20
                        RowLayout {
                            id: numberLine
                            anchors.fill: parent
                            anchors.leftMargin: 16
                            anchors.rightMargin: 16
                            spacing: 12
                            TextEdit {
                                text: numberRow.formatted
                                readOnly: true
                                selectByMouse: true
                                font: TypeScale.monospacedDigits(TypeScale.bodyFont)
                                color: Theme.ink
                                textFormat: TextEdit.PlainText
                            }
                            Item {
                                Layout.fillWidth: true
                            }
                            LinkButton {
                                objectName: "searchCalls-" + numberRow.index
                                text: "Search Calls"
                                onClicked: pane.shell.showCalls(numberRow.searchKey)
                            }
                            RoundIconButton {
                                objectName: "callNumber-" + numberRow.index
                                symbol: "phone.fill"
                                title: "Call " + numberRow.formatted
                                size: 30
                                kind: PillButtonStyle.Positive
                                enabled: !calling.blocks
                                onClicked: calling.call(numberRow.number, pane.person.name)
                            }
                        }
                        Rectangle {
                            visible: numberRow.index < pane.person.count - 1
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.bottom: parent.bottom
                            anchors.leftMargin: 16
                            height: 1
                            color: Theme.border
                        }
                    }
                }
            }
        }
        Text {
            text: "Their calls aren’t looked up until you search, so their numbers stay on " + PlatformWords.thisComputer + "."
            font: TypeScale.captionFont
            color: Theme.inkSoft
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            Layout.fillWidth: true
        }
    }

    // The header Call's chooser of several numbers, under the button.
    NumberChooser {
        id: chooser
        parent: header.callButton
        y: header.callButton.height + 4
        x: header.callButton.width - width
        model: pane.person
        delegate: NumberChoice {
            id: choice
            required property int index
            required property string number
            required property string formatted
            objectName: "chooseNumber-" + index
            text: formatted
            width: chooser.choiceWidth
            onClicked: {
                chooser.close();
                calling.call(choice.number, pane.person.name);
            }
        }
    }
}
