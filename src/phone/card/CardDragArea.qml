import QtQuick

// A handle that moves the floating call card's panel: a press anywhere on it starts the window
// system's move of the window it lies in. Where the window cannot be moved that way the press
// goes on to what lies beneath.
MouseArea {
    id: root

    acceptedButtons: Qt.LeftButton
    onPressed: mouse => {
        const window = root.Window.window
        if (!window || !window.startSystemMove())
            mouse.accepted = false
    }
}
