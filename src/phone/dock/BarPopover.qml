import QtQuick
import QtQuick.Controls
import Ostrane.Ui

// A popover over a control of a call bar or the call screen (under it with `below`), centred
// on it; it takes the keyboard. Its content is
// built anew at every opening, so a chooser inside starts from its defaults each time.
Popup {
    id: root

    required property Item anchor
    required property bool shown
    required property Component content
    property bool below: false

    parent: anchor
    x: anchor.width / 2 - width / 2
    y: below ? anchor.height + 8 : -height - 8
    focus: true
    margins: 8
    padding: 0
    visible: shown
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
    background: PanelBackground {
        radius: 12
        color: Theme.raised
    }
    contentItem: Loader {
        active: root.shown
        sourceComponent: root.content
    }
}
