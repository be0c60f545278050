import QtQuick
import QtQuick.Controls

ApplicationWindow {
    id: window
    objectName: "mainWindow"
    title: "Ostrane"
    width: 1180
    height: 760
    minimumWidth: 820
    minimumHeight: 560
    visible: true

    Label {
        objectName: "placeholderRoot"
        anchors.centerIn: parent
        text: "Ostrane"
        textFormat: Text.PlainText
    }
}
