import QtQuick
import Ostrane.Ui

// A speaker's dot and name, amber for the caller's side and the accent colour for the business.
Row {
    id: name

    required property string label
    required property bool external
    /// Longer names are cut to this width; 0 for no limit.
    property real maximumWidth: 0

    readonly property color tone: external ? Theme.amber : Theme.accent

    spacing: 7

    Rectangle {
        width: 8
        height: 8
        radius: 4
        color: name.tone
        anchors.verticalCenter: parent.verticalCenter
    }
    Text {
        width: name.maximumWidth > 0 ? Math.min(implicitWidth, name.maximumWidth - 15) : implicitWidth
        elide: Text.ElideRight
        text: name.label
        font: TypeScale.system(13, Font.DemiBold)
        color: name.tone
        textFormat: Text.PlainText
        anchors.verticalCenter: parent.verticalCenter
    }
}
