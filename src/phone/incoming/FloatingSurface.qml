import QtQuick
import Ostrane.Ui

// The look of every floating card: the raised fill in a continuous rounded rectangle with a
// hairline inside its edge, over a soft shadow. Place it behind the card's content.
Item {
    id: root

    property real radius: 16

    // The shadow: black at 0.16, spread about 26 points, 10 points down. Drawn as a few widening
    // translucent outlines, as the software renderer has no blur.
    ShadowOutlines {
        x: -spread / 2
        y: 10 - spread / 2
        width: root.width + spread
        height: root.height + spread
        radius: root.radius + spread / 2
        spread: 26
        layers: 6
        color: Qt.rgba(0, 0, 0, 0.16 / 3.5)
    }
    ContinuousRectangle {
        anchors.fill: parent
        radius: root.radius
        color: Theme.raised
        borderColor: Theme.border
    }
}
