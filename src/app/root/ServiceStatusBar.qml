import QtQuick
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.App

// The server's service notice, across the top of the window.
Rectangle {
    id: root
    objectName: "serviceStatusBar"

    property string words

    implicitHeight: Math.max(44, row.implicitHeight + 16)
    color: Theme.dark ? "#3A301F" : "#F7EEDD"
    Accessible.role: Accessible.StaticText
    Accessible.name: RootWords.serviceNotice + ". " + words

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 84
        anchors.rightMargin: 16
        anchors.topMargin: 8
        anchors.bottomMargin: 8
        spacing: 12

        Symbol {
            Layout.alignment: Qt.AlignTop
            name: "exclamationmark.triangle"
            size: 14
            color: Theme.dark ? "#E2B66A" : "#85560F"
        }
        ColumnLayout {
            Layout.alignment: Qt.AlignTop
            Layout.fillWidth: true
            spacing: 2

            Text {
                text: RootWords.serviceNotice
                textFormat: Text.PlainText
                font: TypeScale.system(13.5, Font.DemiBold)
                color: Theme.text
            }
            Text {
                Layout.fillWidth: true
                text: root.words
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: TypeScale.system(12.5)
                color: Theme.text
            }
        }
        Item {
            Layout.minimumWidth: 12
        }
    }

    Hairline {}
}
