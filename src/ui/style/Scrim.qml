import QtQuick

// What dims the window behind a sheet that asks for an answer:
//   Popup { modal: true; Overlay.modal: Scrim {} }
Rectangle {
    color: Qt.rgba(0, 0, 0, 0.22)
}
