pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Foundation
import Ostrane.Contacts
import Ostrane.Coordinator
import Ostrane.Shell
import Ostrane.People

// The pane of one shared contact: name and company with Call (a chooser when it has several
// numbers to call), Edit and a More menu (edit, delete), the calling notice, the stale-data
// banner, its numbers with their call buttons and menus (move, copy, remove), e-mail links,
// shared notes and its recent calls. Deleting the contact or its only number asks first.
ColumnLayout {
    id: pane

    required property ContactsStore contacts
    required property MacToasts toasts
    required property QuorvelSession session
    required property string contactId
    property MacCallCoordinator coordinator: null
    property MacShell shell: null

    signal editRequested()
    /// "Move to Another Contact…" of a number.
    signal moveRequested(string numberId)

    objectName: "contactPane"
    spacing: 18

    ContactPaneState {
        id: paneState
        contacts: pane.contacts
        toasts: pane.toasts
        session: pane.session
        contactId: pane.contactId
    }
    PaneCalling {
        id: calling
        coordinator: pane.coordinator
    }

    RowLayout {
        spacing: 14
        Layout.fillWidth: true
        Avatar {
            name: paneState.name
            size: 56
        }
        ColumnLayout {
            spacing: 2
            Layout.fillWidth: true
            Text {
                objectName: "contactName"
                text: paneState.name
                font: TypeScale.pageTitleFont
                color: Theme.ink
                textFormat: Text.PlainText
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Text {
                text: paneState.company
                visible: text !== ""
                font: TypeScale.bodyFont
                color: Theme.inkSoft
                textFormat: Text.PlainText
            }
        }
        PillButton {
            id: headerCall
            objectName: "callContact"
            text: "Call"
            symbol: "phone.fill"
            kind: PillButtonStyle.Positive
            compact: true
            enabled: paneState.dialable.length > 0 && !calling.blocks
            onClicked: {
                if (paneState.dialable.length === 1)
                    calling.call(paneState.dialable[0], paneState.name);
                else
                    chooser.open();
            }

            // The chooser of several numbers, under the button.
            NumberChooser {
                id: chooser
                y: parent.height + 4
                x: parent.width - width
                minimumChoiceWidth: 240
                model: paneState.numbers
                delegate: NumberChoice {
                    id: choice
                    required property int index
                    required property string number
                    required property string labelText
                    required property string numberText
                    required property bool isShortCode
                    objectName: "chooseNumber-" + index
                    visible: !isShortCode
                    text: labelText + "  " + numberText
                    width: chooser.choiceWidth
                    onClicked: {
                        chooser.close();
                        calling.call(choice.number, paneState.name);
                    }
                }
            }
        }
        PillButton {
            objectName: "editContact"
            text: "Edit"
            compact: true
            enabled: paneState.canEdit
            onClicked: pane.editRequested()
        }
        ActionMenu {
            objectName: "contactMore"
            title: "More"
            items: [
                { title: "Edit Contact…", identifier: "editContactMenu", enabled: paneState.canEdit,
                  perform: () => pane.editRequested() },
                { title: "Delete Contact…", identifier: "deleteContact", enabled: paneState.canEdit, danger: true,
                  divider: true, perform: () => paneState.askDelete() }
            ]
        }
    }

    CallingNoticeLine {
        calling: calling
        Layout.fillWidth: true
    }

    Banner {
        objectName: "paneBanner"
        visible: paneState.bannerText !== ""
        text: paneState.bannerText
        symbol: "wifi.slash"
        Layout.fillWidth: true
    }

    Text {
        text: "Phone numbers"
        font: TypeScale.headlineFont
        color: Theme.ink
    }
    ContinuousRectangle {
        radius: 10
        color: Theme.card
        borderColor: Theme.border
        Layout.fillWidth: true
        implicitHeight: numbersColumn.implicitHeight
        // The rows in a positioner, not a layout: a layout keeps a row its Repeater took away (a
        // number moved or removed) until its next polish, and a change of the window's size before
        // it laid out the freed row.
        Column {
            id: numbersColumn
            anchors.left: parent.left
            anchors.right: parent.right
            Repeater {
                model: paneState.numbers
                delegate: Item {
                    id: numberRow
                    required property string numberId
                    required property string labelText
                    required property string numberText
                    required property bool isShortCode
                    required property string number
                    required property string callTitle
                    width: numbersColumn.width
                    implicitHeight: numberLine.implicitHeight + 20
                    RowLayout {
                        id: numberLine
                        anchors.fill: parent
                        anchors.leftMargin: 16
                        anchors.rightMargin: 16
                        anchors.topMargin: 10
                        anchors.bottomMargin: 10
                        spacing: 12
                        ColumnLayout {
                            spacing: 2
                            Text {
                                text: numberRow.labelText
                                font: TypeScale.detailFont
                                color: Theme.inkSoft
                                textFormat: Text.PlainText
                            }
                            Text {
                                text: numberRow.numberText
                                font: TypeScale.monospacedDigits(TypeScale.bodyFont)
                                color: Theme.ink
                                textFormat: Text.PlainText
                            }
                            Text {
                                text: "Texts only. Can’t be called."
                                visible: numberRow.isShortCode
                                font: TypeScale.detailFont
                                color: Theme.inkSoft
                            }
                        }
                        Item {
                            Layout.fillWidth: true
                        }
                        RoundIconButton {
                            objectName: "callNumber-" + numberRow.numberId
                            visible: !numberRow.isShortCode
                            symbol: "phone.fill"
                            title: numberRow.callTitle
                            size: 30
                            kind: PillButtonStyle.Positive
                            enabled: !calling.blocks
                            onClicked: calling.call(numberRow.number, paneState.name)
                        }
                        ActionMenu {
                            objectName: "numberMore-" + numberRow.numberId
                            title: "More for " + numberRow.numberText
                            items: [
                                { title: "Move to Another Contact…", identifier: "moveNumber", enabled: paneState.canMove,
                                  perform: () => pane.moveRequested(numberRow.numberId) },
                                { title: "Copy Number", identifier: "copyNumber",
                                  perform: () => paneState.copyNumber(numberRow.numberId) },
                                { title: paneState.numberCount < 2 ? "Remove Number…" : "Remove Number",
                                  identifier: "removeNumber", enabled: paneState.canEdit, danger: true, divider: true,
                                  perform: () => paneState.removeNumber(numberRow.numberId) }
                            ]
                        }
                    }
                }
            }
        }
    }

    Text {
        text: "Email"
        visible: paneState.emails.length > 0
        font: TypeScale.headlineFont
        color: Theme.ink
    }
    // In a positioner, as the numbers are: the pane's layout would keep an address its Repeater
    // took away until its next polish.
    Column {
        visible: paneState.emails.length > 0
        spacing: pane.spacing
        Layout.fillWidth: true
        Repeater {
            model: paneState.emails
            delegate: Text {
                id: emailLink
                required property string modelData
                text: modelData
                font: TypeScale.bodyFont
                color: Theme.accent
                textFormat: Text.PlainText
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: paneState.openMail(emailLink.modelData)
                }
            }
        }
    }

    Text {
        text: "Shared notes"
        font: TypeScale.headlineFont
        color: Theme.ink
    }
    ContinuousRectangle {
        radius: 10
        color: Theme.card
        borderColor: Theme.border
        Layout.fillWidth: true
        implicitHeight: notesText.implicitHeight + 32
        Text {
            id: notesText
            anchors.fill: parent
            anchors.margins: 16
            text: paneState.notesText !== "" ? paneState.notesText : "No shared notes."
            color: paneState.notesText !== "" ? Theme.ink : Theme.inkSoft
            font: TypeScale.bodyFont
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
        }
    }
    Text {
        text: paneState.notesFootnote
        font: TypeScale.captionFont
        color: Theme.inkSoft
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        Layout.fillWidth: true
    }

    RecentCallsSection {
        visible: paneState.dialable.length > 0
        recent: RecentCallsState {
            session: pane.session
            shell: pane.shell
            numbers: paneState.dialable
            search: paneState.recentSearch
        }
        Layout.fillWidth: true
    }

    Controls.Popup {
        objectName: "contactQuestion"
        visible: paneState.askTitle !== ""
        modal: true
        parent: Controls.Overlay.overlay
        anchors.centerIn: parent
        width: 380
        padding: 0
        onClosed: paneState.dismissQuestion()
        background: Item {}
        contentItem: ModalFrame {
            title: paneState.askTitle
            onClose: paneState.dismissQuestion()
            footer: [
                PillButton { objectName: "cancelQuestion"; text: "Cancel"; onClicked: paneState.dismissQuestion() },
                PillButton {
                    objectName: "confirmRemoval"
                    text: paneState.askButton
                    kind: PillButtonStyle.Danger
                    onClicked: paneState.confirm()
                }
            ]
            Text {
                text: paneState.askMessage
                font: TypeScale.bodyFont
                color: Theme.inkSoft
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                Layout.fillWidth: true
            }
        }
    }
}
