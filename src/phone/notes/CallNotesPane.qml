pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Phone

// The notes on the call that everyone on the account sees: a card per note, then the editor
// (Ctrl+Return or "Add note" adds the trimmed text, at most 2,000 characters) and the reason
// a note was not added. Notes cannot be deleted here.
ColumnLayout {
    id: root

    required property CallNotesState notes
    readonly property string draft: box.text

    objectName: "callNotes"
    spacing: 8

    Connections {
        target: root.notes
        function onAdded() {
            box.clear();
        }
    }

    SectionLabel {
        title: "Notes on this call"
    }
    Text {
        visible: root.notes.count === 0
        text: "No notes yet."
        font: TypeScale.system(12.5)
        color: Theme.inkSecondary
        textFormat: Text.PlainText
    }
    Repeater {
        model: root.notes.cards
        delegate: ContinuousRectangle {
            id: card
            required property string byline
            required property string body

            objectName: "callNote"
            radius: 6
            color: Theme.amberWash
            implicitHeight: lines.implicitHeight + 16
            Layout.fillWidth: true
            Accessible.role: Accessible.StaticText
            Accessible.name: byline + ", " + body

            ColumnLayout {
                id: lines
                anchors.fill: parent
                anchors.leftMargin: 10
                anchors.rightMargin: 10
                anchors.topMargin: 8
                anchors.bottomMargin: 8
                spacing: 3
                Text {
                    text: card.byline
                    font: TypeScale.system(11.5)
                    color: Theme.inkSecondary
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
                TextEdit {
                    text: card.body
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    font: TypeScale.system(13.5)
                    color: Theme.ink
                    selectionColor: Theme.current.color(Theme.Accent, 0.35)
                    textFormat: TextEdit.PlainText
                    Layout.fillWidth: true
                }
            }
        }
    }

    FontMetrics {
        id: metrics
        font: box.font
    }
    ContinuousRectangle {
        id: frame
        radius: 6
        color: Theme.field
        borderColor: box.activeFocus ? Theme.current.color(Theme.Accent, 0.55) : Theme.border
        Layout.fillWidth: true
        // Between two and six lines, growing with the text.
        Layout.preferredHeight: Math.min(Math.max(box.contentHeight, 2 * box.lineHeight), 6 * box.lineHeight) + 12

        Flickable {
            id: scroller
            anchors.fill: parent
            anchors.margins: 6
            anchors.leftMargin: 8
            anchors.rightMargin: 8
            clip: true
            contentWidth: width
            contentHeight: box.contentHeight
            boundsBehavior: Flickable.StopAtBounds
            interactive: contentHeight > height

            TextEdit {
                id: box
                readonly property real lineHeight: metrics.height

                objectName: "noteField"
                width: scroller.width
                wrapMode: TextEdit.Wrap
                font: TypeScale.system(13)
                color: Theme.ink
                selectionColor: Theme.current.color(Theme.Accent, 0.35)
                textFormat: TextEdit.PlainText
                selectByMouse: true
                Accessible.role: Accessible.EditableText
                Accessible.name: "Add a note"
                Accessible.description: noteLimit.cut ? noteLimit.note : ""
                FieldLimit {
                    id: noteLimit
                    field: box
                    maximum: noteLimit.longText
                }
                Keys.onPressed: event => {
                    const send = (event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
                        && (event.modifiers & Qt.ControlModifier);
                    if (!send)
                        return;
                    event.accepted = true;
                    root.notes.add(box.text);
                }
                onCursorRectangleChanged: {
                    if (cursorRectangle.y < scroller.contentY)
                        scroller.contentY = cursorRectangle.y;
                    else if (cursorRectangle.y + cursorRectangle.height > scroller.contentY + scroller.height)
                        scroller.contentY = cursorRectangle.y + cursorRectangle.height - scroller.height;
                }

                Text {
                    visible: box.text === ""
                    text: "Add a note for your team…"
                    font: box.font
                    color: Theme.inkTertiary
                    textFormat: Text.PlainText
                }
            }
        }
    }
    FieldNote {
        visible: noteLimit.cut
        text: noteLimit.note
        Layout.fillWidth: true
    }
    RowLayout {
        Layout.fillWidth: true
        Text {
            objectName: "noteCounter"
            text: root.notes.counter(root.draft)
            font: TypeScale.monospacedDigits(TypeScale.system(11.5))
            color: root.notes.tooLong(root.draft) ? Theme.red : Theme.inkTertiary
            textFormat: Text.PlainText
            Layout.fillWidth: true
        }
        PillButton {
            objectName: "addNote"
            text: root.notes.adding ? "Adding…" : "Add note"
            kind: PillButtonStyle.Primary
            compact: true
            enabled: !root.notes.adding && root.notes.canAdd(root.draft)
            onClicked: root.notes.add(box.text)
        }
    }
    Text {
        objectName: "noteError"
        visible: root.notes.error !== ""
        text: root.notes.error
        font: TypeScale.system(12.5)
        color: Theme.red
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
}
