import QtQuick
import QtQuick.Controls as Controls
import Ostrane.Ui

// A small pill of the status strip: a symbol and a few words on a rounded fill, red in the
// danger colours. The whole pill takes the click.
KitButton {
    id: control

    required property string symbol
    required property string words
    property bool danger: false
    property string help

    readonly property color content: danger ? Theme.red : Theme.ink

    implicitHeight: 28
    implicitWidth: row.implicitWidth + 19
    radius: 8
    fill: danger ? Theme.redWash : Qt.rgba(Theme.page.r, Theme.page.g, Theme.page.b, 0.62)
    borderColor: danger ? "transparent" : Theme.border
    tint: content
    Accessible.name: words
    Controls.ToolTip.text: help
    Controls.ToolTip.visible: hovered && help !== ""
    Controls.ToolTip.delay: 700

    contentItem: Item {
        Row {
            id: row
            x: 9
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
            Symbol {
                name: control.symbol
                size: 11
                color: control.content
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                text: control.words
                font: TypeScale.controlFont
                color: control.content
                textFormat: Text.PlainText
                maximumLineCount: 1
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
