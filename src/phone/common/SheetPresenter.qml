import QtQuick
import QtQuick.Controls
import Ostrane.Ui

// Presents a sheet over the window while `presented` is set: modal, centred, built anew for
// every presentation (so its state starts afresh) and taken down when the flag clears. The
// sheet closes itself by clearing the flag; nothing outside it closes it.
Popup {
    id: root

    property bool presented: false
    property Component sheet

    // The popup closed while still presented: the owner clears its flag.
    signal dismissed()

    parent: Overlay.overlay
    anchors.centerIn: parent
    // Never larger than the window: a tall sheet scrolls inside its frame instead.
    width: Math.min(implicitWidth, parent ? parent.width - 24 : implicitWidth)
    height: Math.min(implicitHeight, parent ? parent.height - 24 : implicitHeight)
    modal: true
    // The sheet takes the keyboard, and Tab goes round its controls only.
    focus: true
    visible: presented
    closePolicy: Popup.NoAutoClose
    padding: 0
    background: null // the sheet draws its own frame
    // The window behind is dimmed while the sheet asks for an answer.
    Overlay.modal: Scrim {}
    onClosed: if (root.presented) root.dismissed()

    contentItem: BoundLoader {
        focus: true
        fill: true
        active: root.presented
        sourceComponent: root.sheet
    }
}
