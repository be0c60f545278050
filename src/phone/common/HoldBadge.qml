import QtQuick
import Ostrane.Ui

// The amber "On hold" badge of a held call's row.
Rectangle {
    implicitWidth: badge.implicitWidth + 16
    implicitHeight: 22
    radius: 6
    color: Theme.amberWash
    Accessible.ignored: true

    Text {
        id: badge
        anchors.centerIn: parent
        text: "On hold"
        font: TypeScale.system(11.5, Font.DemiBold)
        color: Theme.amber
        textFormat: Text.PlainText
    }
}
