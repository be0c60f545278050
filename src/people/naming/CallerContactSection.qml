pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Foundation
import Ostrane.Contacts
import Ostrane.Shell
import Ostrane.People

// The caller's shared contact in the detail of a call: the saved contact with "Open Contact",
// "Rename…" and "Remove Saved Name…", or "Name This Number…" with what calls show until then.
// It presents its own naming sheets.
ColumnLayout {
    id: root

    required property ContactsStore contacts
    required property QuorvelSession session
    required property MacToasts toasts
    required property MacShell shell
    required property string number
    required property string callerID

    /// The user opens the contact: runs before the shell switches to the Contacts section.
    signal opened()

    spacing: 8

    CallerNamingState {
        id: naming
        contacts: root.contacts
        session: root.session
        toasts: root.toasts
        number: root.number
        callerID: root.callerID
    }
    Component.onCompleted: naming.start()

    Spinner {
        visible: !naming.loaded
        size: 16
        color: Theme.inkSoft
    }

    ContinuousRectangle {
        objectName: "savedContact"
        visible: naming.loaded && naming.found
        radius: 10
        color: Theme.card
        borderColor: Theme.border
        Layout.fillWidth: true
        implicitHeight: card.implicitHeight
        ColumnLayout {
            id: card
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 0
            RowLayout {
                spacing: 12
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.topMargin: 10
                Layout.bottomMargin: 10
                Avatar {
                    name: naming.contactName
                    size: 32
                }
                ColumnLayout {
                    spacing: 2
                    Layout.fillWidth: true
                    Text {
                        objectName: "savedContactName"
                        text: naming.contactName
                        font: TypeScale.weighted(TypeScale.bodyFont, Font.Medium)
                        color: Theme.ink
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                    // Narrow panes wrap the line between its parts, and a part wider than
                    // the card still elides: nothing is cut mid-word beside the button.
                    Flow {
                        objectName: "savedContactLine"
                        spacing: 4
                        Accessible.role: Accessible.StaticText
                        Accessible.name: naming.contactLine
                        Layout.fillWidth: true
                        Repeater {
                            model: naming.contactPieces
                            Text {
                                required property string modelData
                                text: modelData
                                width: Math.min(implicitWidth, parent.width)
                                font: TypeScale.detailFont
                                color: Theme.inkSoft
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                            }
                        }
                    }
                }
                PillButton {
                    objectName: "openContact"
                    text: "Open Contact"
                    compact: true
                    onClicked: {
                        root.opened();
                        root.shell.showContact(naming.contactId);
                    }
                }
            }
            Rectangle {
                visible: naming.canEdit
                height: 1
                color: Theme.line
                Layout.fillWidth: true
                Layout.leftMargin: 16
            }
            CardAction {
                objectName: "renameContact"
                visible: naming.canEdit
                symbol: "pencil"
                title: "Rename…"
                tint: Theme.accent
                onClicked: naming.rename()
            }
            Rectangle {
                visible: naming.canEdit
                height: 1
                color: Theme.line
                Layout.fillWidth: true
                Layout.leftMargin: 16
            }
            CardAction {
                objectName: "removeSavedName"
                visible: naming.canEdit
                symbol: "trash"
                title: "Remove Saved Name…"
                tint: Theme.danger
                onClicked: naming.askRemove()
            }
        }
    }
    Text {
        visible: naming.loaded && naming.found && naming.canEdit
        text: naming.renameNote
        font: TypeScale.captionFont
        color: Theme.inkSoft
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        Layout.fillWidth: true
    }

    PillButton {
        objectName: "nameThisNumber"
        visible: naming.loaded && !naming.found
        text: "Name This Number…"
        symbol: "person.badge.plus"
        kind: PillButtonStyle.Soft
        compact: true
        enabled: naming.canEdit
        onClicked: naming.nameNumber()
    }
    Text {
        visible: naming.loaded && !naming.found
        text: naming.callerIDLine
        font: TypeScale.captionFont
        color: Theme.inkSoft
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        Layout.fillWidth: true
    }

    CallerNamingSheets {
        naming: naming
    }

    component CardAction: Rectangle {
        id: action
        property string symbol
        property string title
        property color tint
        signal clicked()
        Layout.fillWidth: true
        implicitHeight: actionRow.implicitHeight + 20
        color: actionArea.containsMouse ? Theme.fillSubtle : "transparent"
        Accessible.role: Accessible.Button
        Accessible.name: title
        RowLayout {
            id: actionRow
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            spacing: 6
            Symbol {
                name: action.symbol
                color: action.tint
            }
            Text {
                text: action.title
                font: TypeScale.bodyFont
                color: action.tint
                Layout.fillWidth: true
            }
        }
        MouseArea {
            id: actionArea
            anchors.fill: parent
            hoverEnabled: true
            onClicked: action.clicked()
        }
    }
}
