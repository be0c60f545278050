import QtQuick
import Ostrane.App
import Ostrane.Startup

// The main window as the app makes it itself (opened again after it was closed): the start-up
// window with the app's content in it.
StartupWindow {
    id: window
    visible: true

    required property WindowEnvironment environment

    MainContent {
        window: window
        environment: window.environment
    }
}
