import QtQuick
import QtQuick.Templates as T
import Ostrane.Ui

// A button that opens the keyboard-driven pop-up menu of its choices, then of its actions, with
// an optional note. The caller draws it (contentItem, background) and handles `choose`.
// choices: [{ value, title, section?, disabled?, divider? }]; actions: [{ title, identifier, perform }].
T.AbstractButton {
    id: control

    property string name
    property var choices: []
    property var selection
    property var actions: []
    property var note
    /// The corner radius of what the caller draws, for the focus ring around it.
    property real focusRadius: 8

    signal choose(var value)

    readonly property bool menuOpen: anchor.menuOpen

    hoverEnabled: true
    Accessible.name: name
    onClicked: anchor.toggleChoices(name, choices, selection, actions, note, value => control.choose(value))

    FocusRing {
        anchors.fill: parent
        z: 1
        controlRadius: control.focusRadius
        shown: control.visualFocus
    }
    PopUpAnchor {
        id: anchor
        view: control
    }
}
