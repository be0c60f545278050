pragma ComponentBehavior: Bound
import QtQuick

// The spinner's drawing: twelve spokes around a centre, the light running round them once a
// second while `running`. Plain Qt Quick, so that a screen drawn before anything else (the
// start-up screen) can show it without the controls.
Item {
    id: spokes

    property real size: 16
    property color color: "white"
    property bool running: true

    // The spoke that is lit; the spokes behind it fade out.
    property int step: 0

    implicitWidth: size
    implicitHeight: size

    Timer {
        interval: 1000 / 12
        repeat: true
        running: spokes.running && spokes.visible
        onTriggered: spokes.step = (spokes.step + 1) % 12
    }

    Repeater {
        model: 12
        Rectangle {
            id: spoke
            required property int index
            readonly property int behind: (spokes.step - index + 12) % 12

            x: (spokes.width - width) / 2
            width: Math.max(1, spokes.size * 0.1)
            height: spokes.size * 0.28
            radius: width / 2
            color: spokes.color
            opacity: 1 - behind * 0.07
            transform: Rotation {
                origin.x: spoke.width / 2
                origin.y: spokes.size / 2
                angle: spoke.index * 30
            }
        }
    }
}
