import QtQuick
import Ostrane.Startup

// The main window as it first shows: the start-up screen alone, with nothing but Qt Quick, so that
// the launcher shows it before the rest of the app is loaded. The app's content (MainContent)
// goes in behind the start-up screen and says when the start-up ends.
Window {
    id: window
    objectName: "main"
    title: "Ostrane"
    width: 1180
    height: 760
    minimumWidth: 820
    minimumHeight: 560
    visible: true

    // While true the start-up screen covers the whole window, the menu bar too.
    property bool starting: true
    property alias progressName: look.progressName

    StartupLook {
        id: look
        anchors.fill: parent
        z: 1
        visible: window.starting
    }
}
