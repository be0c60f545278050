pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Ostrane.Ui

// An indeterminate progress spinner: twelve spokes around a centre, the light running round
// them once a second. `size` is its side (16 small, 10 mini, 32 large); `color` follows the
// surface it is drawn on. Hidden while not running.
T.BusyIndicator {
    id: control

    property real size: 16
    property color color: Theme.inkSoft

    // The spoke that is lit; the spokes behind it fade out.
    property int step: 0

    implicitWidth: size
    implicitHeight: size
    padding: 0

    Timer {
        interval: 1000 / 12
        repeat: true
        running: control.running && control.visible
        onTriggered: control.step = (control.step + 1) % 12
    }

    contentItem: Item {
        opacity: control.running ? 1 : 0

        Repeater {
            model: 12
            Rectangle {
                id: spoke
                required property int index
                readonly property int behind: (control.step - index + 12) % 12

                x: parent ? (parent.width - width) / 2 : 0
                width: Math.max(1, control.size * 0.1)
                height: control.size * 0.28
                radius: width / 2
                color: control.color
                opacity: 1 - behind * 0.07
                transform: Rotation {
                    origin.x: spoke.width / 2
                    origin.y: control.size / 2
                    angle: spoke.index * 30
                }
            }
        }
    }
}
