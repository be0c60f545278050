pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Calls

// The notes of a call: heading, rows with their delete control, the folded "Add a note"
// composer, or the failure row with "Try again".
ColumnLayout {
    id: notes

    required property CallNotesSection section
    property bool composing: false
    property string deleting
    property string deletingAuthor

    objectName: "callNotes"
    spacing: 6

    SectionLabel {
        visible: notes.section.count > 0 || notes.section.failed || notes.section.partner
        title: "Notes"
    }
    RowLayout {
        visible: notes.section.failed
        Layout.fillWidth: true
        Text {
            text: "Notes couldn’t be loaded."
            font: TypeScale.system(12.5)
            color: Theme.inkSoft
            Layout.fillWidth: true
        }
        PillButton {
            text: "Try again"
            compact: true
            onClicked: notes.section.reload()
        }
    }
    ColumnLayout {
        visible: !notes.section.failed
        spacing: 6
        Layout.fillWidth: true
        Text {
            visible: notes.section.count === 0 && notes.section.partner
            text: "No notes yet."
            font: TypeScale.system(12.5)
            color: Theme.inkSoft
        }
        Repeater {
            model: notes.section
            RowLayout {
                id: noteRow
                objectName: "callNote"
                required property string noteId
                required property string body
                required property string byline
                required property bool canDelete
                required property string author
                Layout.fillWidth: true
                ColumnLayout {
                    spacing: 2
                    Layout.fillWidth: true
                    Text {
                        text: noteRow.byline
                        font: TypeScale.system(11.5)
                        color: Theme.inkSoft
                        textFormat: Text.PlainText
                    }
                    TextEdit {
                        text: noteRow.body
                        readOnly: true
                        selectByMouse: true
                        wrapMode: Text.Wrap
                        font: TypeScale.system(12.5)
                        color: Theme.ink
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                    }
                }
                RoundIconButton {
                    objectName: "deleteNote"
                    visible: noteRow.canDelete
                    symbol: "trash"
                    title: "Delete note"
                    size: 22
                    onClicked: { notes.deleting = noteRow.noteId; notes.deletingAuthor = noteRow.author }
                }
            }
        }
        PillButton {
            objectName: "addANote"
            visible: !notes.section.partner && !notes.composing
            text: "Add a note"
            symbol: "note.text.badge.plus"
            compact: true
            Accessible.name: "Add a note for your team"
            onClicked: notes.composing = true
        }
        ColumnLayout {
            visible: !notes.section.partner && notes.composing
            Layout.fillWidth: true
            InputCapsule {
                height: 30
                Layout.fillWidth: true
                PlainTextField {
                    id: field
                    objectName: "noteField"
                    placeholderText: "Add a note for your team…"
                    maximumCharacters: longText
                    Layout.fillWidth: true
                    onAccepted: notes.section.add(text)
                }
            }
            PillButton {
                objectName: "addNote"
                text: "Add note"
                kind: PillButtonStyle.Primary
                compact: true
                enabled: !notes.section.adding
                onClicked: notes.section.add(field.text)
            }
        }
        Text {
            visible: notes.section.error !== ""
            text: notes.section.error
            font: TypeScale.system(12.5)
            color: Theme.red
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }
    Connections {
        target: notes.section
        function onAdded() { field.text = ""; notes.composing = false }
    }

    Sheet {
        objectName: "deleteNoteAlert"
        visible: notes.deleting !== ""
        implicitWidth: 340
        onClosed: notes.deleting = ""
        background: Item {}
        contentItem: ModalFrame {
            title: "Delete " + notes.deletingAuthor + "’s note?"
            onClose: notes.deleting = ""
            footer: [
                PillButton { text: "Cancel"; onClicked: notes.deleting = "" },
                PillButton {
                    objectName: "confirmDeleteNote"
                    text: "Delete note"
                    kind: PillButtonStyle.Danger
                    onClicked: { notes.section.remove(notes.deleting); notes.deleting = "" }
                }
            ]
            Text {
                text: "Everyone on the account stops seeing it. This can’t be undone."
                font: TypeScale.bodyFont
                color: Theme.inkSoft
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
    }
}
