import QtQuick
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.App

// Stands in for the main window of a signed-in user until its screens exist: built anew for
// every signed-in state.
Item {
    id: root
    objectName: "mainWindow"

    required property RootViewState gates

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 12

        AppMark {
            Layout.alignment: Qt.AlignHCenter
        }
        Text {
            objectName: "signedInName"
            Layout.alignment: Qt.AlignHCenter
            text: root.gates.signedInName
            textFormat: Text.PlainText
            font: TypeScale.system(20, Font.Bold)
            color: MacStyle.text
        }
        Text {
            objectName: "accountName"
            Layout.alignment: Qt.AlignHCenter
            text: root.gates.accountName
            textFormat: Text.PlainText
            font: TypeScale.bodyFont
            color: MacStyle.secondary
        }
    }
}
