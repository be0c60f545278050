import QtQuick
import QtQuick.Templates as T
import Ostrane.Ui

// The card of the sign-in screens: its content padded by 24 points, 400 points wide, on the
// panel colour with a 1-point border in the line colour.
T.Control {
    implicitWidth: 400
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    padding: 24

    background: Rectangle {
        radius: 14
        color: Theme.panel
        border.color: Theme.line
        border.width: 1
    }
}
