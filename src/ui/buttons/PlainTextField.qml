import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Ostrane.Ui

// A text field without chrome, for an InputCapsule. It holds at most `maximumCharacters`
// characters (a name's 200 unless the screen gives its own) and says so when a paste is cut.
T.TextField {
    id: control

    // The placeholder's font; the field's own unless a screen asks for another size.
    property font placeholderFont: control.font
    property alias maximumCharacters: limit.maximum
    // False where the screen says itself what a cut left out.
    property bool saysCut: true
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
    Controls.ToolTip.text: limit.note
    Controls.ToolTip.visible: limit.cut && control.saysCut && control.activeFocus

    FieldLimit {
        id: limit
        field: control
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
