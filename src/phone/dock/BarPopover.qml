import QtQuick
import QtQuick.Controls
import Ostrane.Ui

// The frame of a popover over a control of a call bar or the call screen (under it with
// `below`), centred on it; it takes the keyboard. KeypadPopover and DevicesPopover fill it.
Popup {
    id: root

    required property Item anchor
    required property bool shown
    property bool below: false

    parent: anchor
    x: anchor.width / 2 - width / 2
    y: below ? anchor.height + 8 : -height - 8
    margins: 8
    padding: 0
    focus: true
    visible: shown
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
    background: PanelBackground {
        radius: 12
        color: Theme.raised
    }
}
