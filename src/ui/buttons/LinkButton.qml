import QtQuick
import Ostrane.Ui

// A link in running text ("Forgot your password?"): accent text without a frame, reachable by
// Tab and pressed with Space like any kit button. A plain text button sets its own textColor.
KitButton {
    id: control

    property int pointSize: 12
    property color textColor: Theme.accent

    padding: 2
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    radius: 4
    tint: Theme.accent
    font: TypeScale.system(pointSize)
    Accessible.role: Accessible.Link
    Accessible.name: text

    contentItem: Text {
        text: control.text
        font: control.font
        color: control.textColor
        textFormat: Text.PlainText
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignHCenter
    }

    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
}
