import QtQuick
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Phone

// The notes saved on the caller's shared contact, which everyone at the company sees.
ColumnLayout {
    id: root

    required property CallSideState side

    objectName: "sharedNotes"
    spacing: 5

    SectionLabel {
        title: "Shared notes"
    }
    Text {
        text: root.side.sharedNotes
        font: TypeScale.system(13.5)
        color: Theme.ink
        lineHeight: 1.1
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    Text {
        text: root.side.sharedNotesLine
        font: TypeScale.system(11.5)
        color: Theme.inkTertiary
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
}
