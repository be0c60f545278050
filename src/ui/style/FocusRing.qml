import QtQuick
import Ostrane.Ui

// The keyboard focus of a control: an accent outline just outside its shape. Fill the control
// with it and give it the control's radius; it shows while `shown`.
ContinuousRectangle {
    id: ring

    property bool shown
    property real controlRadius: 8

    objectName: "focusRing"
    visible: shown
    anchors.margins: -3
    radius: controlRadius + 3
    color: "transparent"
    borderColor: Theme.current.color(Theme.Accent, 0.55)
    borderWidth: 3
}
