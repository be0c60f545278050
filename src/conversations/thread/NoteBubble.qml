import QtQuick
import QtQuick.Layouts
import Ostrane.Ui

// A team note across the pane: who left it and when, then its text.
ContinuousRectangle {
    id: note

    property string heading
    property string body

    objectName: "teamNote"
    radius: 10
    color: Theme.amberWash
    borderColor: Theme.current.color(Theme.Amber, 0.18)
    implicitHeight: row.implicitHeight + 20

    RowLayout {
        id: row
        x: 12
        y: 10
        width: parent.width - 24
        spacing: 10
        Symbol {
            name: "note.text"
            size: 13
            color: Theme.amber
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 1
        }
        ColumnLayout {
            spacing: 2
            Layout.fillWidth: true
            Text {
                text: note.heading
                font: TypeScale.monospacedDigits(TypeScale.system(12, Font.Normal))
                color: Theme.amber
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            TextEdit {
                text: note.body
                readOnly: true
                selectByMouse: true
                font: TypeScale.system(13.5, Font.Normal)
                color: Theme.ink
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                Layout.fillWidth: true
            }
        }
    }
}
