import QtQuick
import QtQuick.Layouts
import Ostrane.Ui

// A short dashed rule in the border colour, as wide as it is given and never under 12 points.
DashedLine {
    implicitWidth: 12
    implicitHeight: 1
    color: Theme.hairline
    Layout.minimumWidth: 12
    Layout.fillWidth: true
    Layout.alignment: Qt.AlignVCenter
}
