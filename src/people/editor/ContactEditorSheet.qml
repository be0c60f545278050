pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Foundation
import Ostrane.Shell
import Ostrane.Contacts
import Ostrane.People

// The contact editor: name, numbers (with label and extension), e-mail addresses, company and
// shared notes; the conflict block when someone saved the contact first, the deleted notice,
// and the server's problems under their fields. Built anew for every presentation; `close`
// ends it.
ModalFrame {
    id: sheet

    required property ContactsStore contacts
    required property MacToasts toasts
    required property QuorvelSession session
    required property MacShell shell
    required property string contactId

    signal saved(string contactId)


    objectName: "contactEditor"
    implicitWidth: 560
    maximumContentHeight: 520
    title: editor.title

    ContactEditorState {
        id: editor
        contacts: sheet.contacts
        toasts: sheet.toasts
        session: sheet.session
        shell: sheet.shell
        contactId: sheet.contactId
        onSaved: id => {
            sheet.saved(id);
            sheet.close();
        }
        onDismissRequested: sheet.close()
    }

    footer: [
        PillButton { objectName: "cancelContact"; text: "Cancel"; onClicked: sheet.close() },
        PillButton {
            objectName: "saveContact"
            text: editor.saveTitle
            kind: PillButtonStyle.Primary
            enabled: editor.canSave
            onClicked: editor.save()
        }
    ]

    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: editor.canSave
        onActivated: editor.save()
    }

    ContinuousRectangle {
        objectName: "editorNotice"
        visible: editor.conflict || editor.gone
        radius: 12
        color: Theme.current.color(Theme.Amber, 0.12)
        Layout.fillWidth: true
        implicitHeight: noticeColumn.implicitHeight + 28
        ColumnLayout {
            id: noticeColumn
            anchors.fill: parent
            anchors.margins: 14
            spacing: 4
            Text {
                text: editor.gone ? "This contact was deleted" : "Someone changed this contact while you were editing"
                font: TypeScale.weighted(TypeScale.bodyFont, Font.DemiBold)
                color: Theme.amber
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Text {
                text: editor.gone ? "Someone deleted it while you were editing, so nothing was saved."
                                  : "Nothing was saved, and your changes are still here. Look at what’s saved now, then save yours again or take theirs."
                font: TypeScale.bodyFont
                color: Theme.amber
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
    }
    ColumnLayout {
        objectName: "conflictBlock"
        visible: editor.conflict
        spacing: 4
        Layout.fillWidth: true
        Text {
            text: "Saved now"
            font: TypeScale.weighted(TypeScale.bodyFont, Font.Medium)
            color: Theme.inkSoft
        }
        Repeater {
            model: editor.conflictLines
            delegate: Text {
                required property string modelData
                text: modelData
                font: TypeScale.bodyFont
                color: Theme.ink
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
        RowLayout {
            spacing: 8
            PillButton {
                objectName: "discardMyChanges"
                text: "Discard my changes"
                compact: true
                onClicked: editor.discardMyChanges()
            }
            PillButton {
                objectName: "keepMyChanges"
                text: "Keep my changes"
                compact: true
                onClicked: editor.keepMyChanges()
            }
        }
    }

    Text {
        visible: editor.isNew
        text: editor.audienceNote
        font: TypeScale.bodyFont
        color: Theme.inkSoft
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        Layout.fillWidth: true
    }

    Text {
        objectName: "editorFailure"
        visible: editor.failure !== ""
        text: editor.failure
        font: TypeScale.bodyFont
        color: Theme.danger
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        Layout.fillWidth: true
    }

    SectionLabel { title: "Name" }
    InputCapsule {
        implicitHeight: 34
        Layout.fillWidth: true
        PlainTextField {
            objectName: "contactNameField"
            Accessible.name: "Name"
            placeholderText: "Person or business"
            text: editor.name
            onTextEdited: editor.name = text
            focus: true
        }
    }
    Text {
        objectName: "nameNote"
        text: editor.nameProblem !== "" ? editor.nameProblem : editor.renameNotice
        visible: text !== ""
        font: TypeScale.captionFont
        color: editor.nameProblem !== "" ? Theme.danger : Theme.inkSoft
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        Layout.fillWidth: true
    }

    SectionLabel { title: "Phone numbers" }
    Repeater {
        model: editor.rows
        delegate: ColumnLayout {
            id: numberRow
            required property string rowId
            required property int position
            required property string label
            required property string number
            required property string extension
            required property bool isShortCode
            required property string problem
            spacing: 4
            Layout.fillWidth: true
            RowLayout {
                spacing: 8
                Layout.fillWidth: true
                PopUpButton {
                    objectName: "contactLabel" + (numberRow.position + 1)
                    name: "Label for number " + (numberRow.position + 1)
                    choices: editor.labelChoices(numberRow.label)
                    selection: numberRow.label
                    Layout.minimumWidth: 110
                    Layout.maximumWidth: 110
                    onChosen: value => editor.setRowLabel(numberRow.position, value)
                }
                InputCapsule {
                    implicitHeight: 34
                    Layout.fillWidth: true
                    PlainTextField {
                        objectName: "contactPhone" + (numberRow.position + 1)
                        Accessible.name: "Phone number " + (numberRow.position + 1)
                        placeholderText: numberRow.isShortCode ? "Short code" : "(555) 555-0100"
                        text: numberRow.number
                        color: numberRow.problem !== "" ? Theme.danger : Theme.ink
                        font: TypeScale.monospacedDigits(TypeScale.controlFont)
                        onTextEdited: editor.setRowNumber(numberRow.position, text)
                    }
                }
                InputCapsule {
                    visible: !numberRow.isShortCode
                    implicitHeight: 34
                    implicitWidth: 76
                    PlainTextField {
                        objectName: "contactExtension" + (numberRow.position + 1)
                        placeholderText: "ext"
                        Accessible.name: "Extension for number " + (numberRow.position + 1)
                        implicitWidth: 50
                        text: numberRow.extension
                        onTextEdited: editor.setRowExtension(numberRow.position, text)
                    }
                }
                RoundIconButton {
                    objectName: "removeNumber" + (numberRow.position + 1)
                    symbol: "minus"
                    title: "Remove number " + (numberRow.position + 1)
                    size: 28
                    onClicked: editor.removeNumber(numberRow.position)
                }
            }
            Text {
                text: numberRow.problem
                visible: text !== ""
                font: TypeScale.captionFont
                color: Theme.danger
                textFormat: Text.PlainText
            }
            LinkButton {
                objectName: "openHolder"
                visible: editor.holderRow === numberRow.position
                text: editor.holderText
                font: TypeScale.weighted(TypeScale.captionFont, Font.DemiBold)
                Layout.maximumWidth: numberRow.width
                onClicked: editor.openHolder()
            }
        }
    }
    Repeater {
        model: editor.generalProblems
        delegate: Text {
            required property string modelData
            text: modelData
            font: TypeScale.captionFont
            color: Theme.danger
            textFormat: Text.PlainText
        }
    }
    RowLayout {
        Layout.fillWidth: true
        Text {
            text: "Numbers without a country code use US/Canada (+1)."
            font: TypeScale.captionFont
            color: Theme.inkSoft
            Layout.fillWidth: true
        }
        PillButton {
            objectName: "addNumber"
            visible: editor.canAddNumber
            text: "Add number"
            symbol: "plus"
            compact: true
            onClicked: editor.addNumber()
        }
    }

    SectionLabel { title: "Email" }
    Repeater {
        id: emailRows
        /// "Add email" was pressed: the row it makes takes the keyboard.
        property bool focusAdded: false
        model: editor.emails
        delegate: ColumnLayout {
            id: emailRow
            required property int position
            required property string address
            required property string problem
            spacing: 4
            Layout.fillWidth: true
            Component.onCompleted: {
                if (emailRows.focusAdded) {
                    emailRows.focusAdded = false;
                    emailField.forceActiveFocus(Qt.TabFocusReason);
                }
            }
            RowLayout {
                spacing: 8
                Layout.fillWidth: true
                InputCapsule {
                    implicitHeight: 34
                    Layout.fillWidth: true
                    PlainTextField {
                        id: emailField
                        objectName: "contactEmail" + (emailRow.position + 1)
                        Accessible.name: "Email " + (emailRow.position + 1)
                        placeholderText: "name@example.com"
                        text: emailRow.address
                        color: emailRow.problem !== "" ? Theme.danger : Theme.ink
                        onTextEdited: editor.setEmail(emailRow.position, text)
                    }
                }
                RoundIconButton {
                    objectName: "removeEmail" + (emailRow.position + 1)
                    symbol: "minus"
                    title: "Remove email " + (emailRow.position + 1)
                    size: 28
                    onClicked: editor.removeEmail(emailRow.position)
                }
            }
            Text {
                objectName: "emailProblem" + (emailRow.position + 1)
                text: emailRow.problem
                visible: text !== ""
                font: TypeScale.captionFont
                color: Theme.danger
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                Layout.fillWidth: true
            }
        }
    }
    PillButton {
        objectName: "addEmail"
        visible: editor.canAddEmail
        text: "Add email"
        symbol: "plus"
        compact: true
        onClicked: {
            // The new address takes the keyboard, as typing it is what comes next.
            emailRows.focusAdded = true;
            editor.addEmail();
        }
    }

    SectionLabel { title: "Company" }
    InputCapsule {
        implicitHeight: 34
        Layout.fillWidth: true
        PlainTextField {
            objectName: "contactCompanyField"
            Accessible.name: "Company"
            placeholderText: "Company"
            text: editor.company
            onTextEdited: editor.company = text
        }
    }
    Text {
        text: editor.companyProblem
        visible: text !== ""
        font: TypeScale.captionFont
        color: Theme.danger
        textFormat: Text.PlainText
    }

    SectionLabel { title: "Shared notes — visible to everyone in this account" }
    TextBox {
        identifier: "contactNotes"
        label: "Shared notes"
        radius: 8
        color: Theme.field
        borderColor: Theme.border
        minimumHeight: 70
        maximumHeight: 70
        text: editor.notes
        onEdited: text => editor.notes = text
        Layout.fillWidth: true
    }
    Text {
        objectName: "notesNote"
        text: editor.notesProblem !== "" ? editor.notesProblem : "Support can also read these details."
        font: TypeScale.captionFont
        color: editor.notesProblem !== "" ? Theme.danger : Theme.inkSoft
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        Layout.fillWidth: true
    }
}
