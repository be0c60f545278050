import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Ostrane.Ui

// A text field without chrome, for an InputCapsule.
T.TextField {
    id: control

    // The placeholder's font; the field's own unless a screen asks for another size.
    property font placeholderFont: control.font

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
