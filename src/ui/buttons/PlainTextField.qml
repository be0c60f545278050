import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Ostrane.Ui

// A text field without chrome, for an InputCapsule. It holds at most `maximumCharacters`
// characters (a name's 200 unless the screen gives its own) and says so when a paste is cut: a
// one-line capsule has no room of its own, so the note shows on a raised card under the capsule
// while the field has the keyboard, until the next edit.
T.TextField {
    id: control

    // The placeholder's font; the field's own unless a screen asks for another size.
    property font placeholderFont: control.font
    property alias maximumCharacters: limit.maximum
    // False where the screen says itself what a cut left out: while `cut`, `cutNote` words it.
    property bool saysCut: true
    readonly property alias cut: limit.cut
    readonly property alias cutNote: limit.note
    // The limit of a long text, for a field that takes a note.
    readonly property alias longText: limit.longText

    Layout.fillWidth: true
    implicitWidth: Math.max(120, contentWidth + leftPadding + rightPadding)
    implicitHeight: contentHeight + topPadding + bottomPadding
    padding: 0
    font: TypeScale.weighted(TypeScale.controlFont, Font.Normal)
    color: Theme.ink
    placeholderTextColor: Theme.inkFaint
    selectionColor: Theme.current.color(Theme.Accent, 0.35)
    selectedTextColor: Theme.ink
    verticalAlignment: TextInput.AlignVCenter
    selectByMouse: true
    Accessible.description: limit.cut && control.saysCut ? limit.note : ""

    FieldLimit {
        id: limit
        field: control
    }
    T.ToolTip {
        objectName: "fieldNoteCard"
        // Under the capsule the field sits in, at its leading edge.
        x: -control.x - 10
        y: (control.parent ? control.parent.height : control.height) - control.y + 4
        visible: limit.cut && control.saysCut && control.activeFocus
        closePolicy: T.Popup.NoAutoClose
        padding: 6
        leftPadding: 9
        rightPadding: 9
        contentItem: FieldNote {
            text: limit.note
        }
        background: ContinuousRectangle {
            radius: 7
            color: Theme.raised
            borderColor: Theme.border
        }
    }

    Text {
        anchors.fill: parent
        text: control.placeholderText
        font: control.placeholderFont
        color: control.placeholderTextColor
        horizontalAlignment: control.horizontalAlignment
        textFormat: Text.PlainText
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        objectName: "placeholder"
        visible: control.length === 0 && control.preeditText === ""
        Accessible.ignored: true
    }
}
