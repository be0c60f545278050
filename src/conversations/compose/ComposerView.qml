pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Foundation
import Ostrane.Messaging
import Ostrane.Coordinator
import Ostrane.Phone
import Ostrane.Conversations

// Under the open thread: a reply (text, images, From number, saved replies) or a team note.
// A thread that refuses replies shows why, with Call where calling helps.
ColumnLayout {
    id: root

    required property MessagingStore store
    required property QuorvelSession session
    required property MacCallCoordinator calls

    spacing: 8

    ComposerState {
        id: composer
        store: root.store
        session: root.session
        calls: root.calls
    }
    ImagePicker {
        id: picker
        onPicked: files => composer.attach(files)
    }
    Component.onCompleted: composer.loadSavedReplies()

    Item {
        Layout.preferredHeight: 2
    }
    ModePicker {
        objectName: "replyOrNote"
        visible: composer.showsModePicker
        writingNote: composer.writingNote
        onChosen: note => composer.writingNote = note
        Layout.leftMargin: 22
    }

    // Reply mode.
    ColumnLayout {
        visible: !composer.writingNote && composer.blockedText === ""
        spacing: 8
        Layout.fillWidth: true
        Layout.leftMargin: 22
        Layout.rightMargin: 22
        Text {
            visible: composer.fromText !== "" && composer.fromWarning
            text: composer.fromText
            font: TypeScale.detailFont
            color: Theme.amber
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Text {
            objectName: "sendError"
            visible: composer.error !== ""
            text: composer.error
            font: TypeScale.detailFont
            color: Theme.danger
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        ContinuousRectangle {
            radius: 12
            color: Theme.field
            borderColor: Theme.line
            implicitHeight: replyBox.implicitHeight + 20
            Layout.fillWidth: true
            ColumnLayout {
                id: replyBox
                x: 10
                y: 10
                width: parent.width - 20
                spacing: 6
                Flow {
                    visible: composer.images.length > 0
                    spacing: 6
                    Layout.fillWidth: true
                    Repeater {
                        model: composer.images
                        ContinuousRectangle {
                            id: chip
                            required property var modelData
                            objectName: "imageChip"
                            radius: height / 2
                            color: Theme.controlFill
                            implicitWidth: chipRow.implicitWidth + 16
                            implicitHeight: chipRow.implicitHeight + 8
                            RowLayout {
                                id: chipRow
                                x: 8
                                y: 4
                                spacing: 4
                                Text {
                                    text: chip.modelData.name
                                    font: TypeScale.detailFont
                                    color: Theme.ink
                                    textFormat: Text.PlainText
                                    elide: Text.ElideMiddle
                                    Layout.maximumWidth: 160
                                }
                                Text {
                                    text: chip.modelData.size
                                    font: TypeScale.detailFont
                                    color: Theme.secondary
                                }
                                RoundIconButton {
                                    symbol: "xmark"
                                    title: "Remove " + chip.modelData.name
                                    size: 16
                                    onClicked: composer.removeImage(chip.modelData.id)
                                }
                            }
                        }
                    }
                }
                TextBox {
                    identifier: "replyField"
                    label: composer.fieldLabel
                    placeholder: "Write a message…"
                    color: "transparent"
                    text: composer.draft
                    onEdited: text => composer.draft = text
                    onSendAsked: composer.send()
                    Layout.fillWidth: true
                }
                RowLayout {
                    spacing: 8
                    Layout.fillWidth: true
                    PopUpButton {
                        objectName: "fromPicker"
                        visible: composer.showsFromPicker
                        name: "From"
                        choices: composer.fromChoices
                        selection: composer.fromSelection
                        onChosen: value => composer.chooseFrom(value)
                    }
                    RoundIconButton {
                        objectName: "attachImage"
                        symbol: "photo"
                        title: "Attach an image"
                        size: 30
                        enabled: composer.canAttach
                        onClicked: picker.open()
                    }
                    RoundIconButton {
                        objectName: "savedReplies"
                        symbol: "text.bubble"
                        title: "Saved replies"
                        size: 30
                        onClicked: savedMenu.popup()
                        KitMenu {
                            id: savedMenu
                            Repeater {
                                model: composer.savedReplies
                                KitMenuItem {
                                    id: savedItem
                                    required property var modelData
                                    text: savedItem.modelData.name
                                    onTriggered: composer.insertSavedReply(savedItem.modelData.id)
                                }
                            }
                            KitMenuItem {
                                visible: composer.savedReplies.length === 0
                                height: visible ? implicitHeight : 0
                                enabled: false
                                text: "No saved replies yet"
                            }
                            KitMenuSeparator {}
                            KitMenuItem {
                                objectName: "manageSavedReplies"
                                text: "Manage saved replies…"
                                onTriggered: savedSheet.presented = true
                            }
                        }
                    }
                    Item {
                        Layout.fillWidth: true
                    }
                    RoundIconButton {
                        objectName: "sendMessage"
                        symbol: composer.sending ? "ellipsis" : "arrow.up"
                        title: composer.sending ? "Sending…" : "Send"
                        kind: PillButtonStyle.Primary
                        size: 30
                        enabled: composer.canSend
                        onClicked: composer.send()
                    }
                }
            }
        }
        Text {
            visible: composer.fromText !== "" && !composer.fromWarning
            text: composer.fromText
            font: TypeScale.system(12.5, Font.Normal)
            color: Theme.secondary
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Text {
            objectName: "composerHint"
            text: composer.hint
            font: TypeScale.system(11.5, Font.Normal)
            color: Theme.tertiary
            Layout.fillWidth: true
        }
    }

    // The thread refuses replies.
    RowLayout {
        visible: !composer.writingNote && composer.blockedText !== ""
        spacing: 12
        Layout.leftMargin: 22
        Layout.rightMargin: 22
        Text {
            objectName: "replyBlocked"
            text: composer.blockedText
            font: TypeScale.detailFont
            color: Theme.secondary
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        PillButton {
            visible: composer.showsBlockedCall
            text: "Call"
            compact: true
            onClicked: composer.callCustomer()
        }
    }

    // Note mode.
    ColumnLayout {
        visible: composer.writingNote
        spacing: 6
        Layout.fillWidth: true
        Layout.leftMargin: 22
        Layout.rightMargin: 22
        TextBox {
            identifier: "noteField"
            label: "Note for your team"
            placeholder: "Write a note for your team…"
            color: Theme.amberWash
            borderColor: Theme.current.color(Theme.Amber, 0.18)
            text: composer.note
            onEdited: text => composer.note = text
            onSendAsked: composer.addNote()
            Layout.fillWidth: true
        }
        RowLayout {
            Layout.fillWidth: true
            Text {
                text: composer.noteTooLong ? "Too long: 2,000 characters at most." : "Only your team sees notes. They’re never sent."
                font: TypeScale.captionFont
                color: composer.noteTooLong ? Theme.danger : Theme.secondary
                Layout.fillWidth: true
            }
            PillButton {
                objectName: "addNote"
                text: composer.addingNote ? "Adding…" : "Add note"
                kind: PillButtonStyle.Primary
                compact: true
                enabled: composer.canAddNote
                onClicked: composer.addNote()
            }
        }
        Text {
            visible: composer.error !== ""
            text: composer.error
            font: TypeScale.detailFont
            color: Theme.danger
            textFormat: Text.PlainText
        }
    }
    Item {
        Layout.preferredHeight: 6
    }

    SheetPresenter {
        id: savedSheet
        onDismissed: savedSheet.presented = false
        sheet: SavedRepliesSheet {
            store: root.store
            onClosed: savedSheet.presented = false
        }
    }
}
