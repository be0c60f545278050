import QtQuick
import QtQuick.Controls
import Ostrane.Ui

// A modal sheet: centred in the window's content area and never larger than it, the window
// behind dimmed. An application window's content area lies under its menu bar, which stays in
// sight (the overlay, where pop-ups draw, would put a tall sheet over the bar); a plain window's
// is all of it. A sheet taller than the area scrolls inside its own frame. It takes the keyboard
// as it opens, and Tab goes round its own controls until it closes.
Popup {
    parent: Overlay.overlay?.Window.window?.contentItem ?? null
    anchors.centerIn: parent
    width: Math.min(implicitWidth, parent ? parent.width - 24 : implicitWidth)
    height: Math.min(implicitHeight, parent ? parent.height - 24 : implicitHeight)
    modal: true
    focus: true
    padding: 0
    Overlay.modal: Scrim {}
}
