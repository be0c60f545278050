import QtQuick
import Ostrane.Ui
import Ostrane.Phone

// The large caller avatar of the offer cards: the initials disc and, while the call rings, a
// halo of two rings in the disc's colour that swells and shrinks. The halo sits inside the
// view's padding (0.22 × size on every side), so it never moves the layout. One pulse, stepped
// ten times a second (SteppedPulse), which runs only while the halo shows in a shown window and
// the desktop allows motion.
Item {
    id: root

    property string name
    property real size: 52
    property bool ringing: false
    // Set once, when the view is made: a view made while ringing swells; a later ringing
    // shows a still halo.
    property bool pulse: false
    readonly property bool pulsing: swell.running

    implicitWidth: size * 1.44
    implicitHeight: size * 1.44
    Accessible.ignored: true
    Component.onCompleted: pulse = ringing && !Theme.reduceMotion

    Item {
        id: halo
        objectName: "heroHalo"
        anchors.centerIn: parent
        width: root.size * 1.44
        height: width
        visible: root.ringing
        scale: 1 + 0.08 * swell.value

        Rectangle {
            anchors.centerIn: parent
            width: root.size * 1.2
            height: width
            radius: width / 2
            color: disc.color
            opacity: 0.35
        }
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: disc.color
            opacity: 0.18
        }

        SteppedPulse {
            id: swell
            running: root.pulse && root.ringing && root.visible && !root.Theme.reduceMotion
                     && root.Window.visibility !== Window.Hidden && root.Window.visibility !== Window.Minimized
        }
    }

    Avatar {
        id: disc
        anchors.centerIn: parent
        name: root.name
        size: root.size
    }
}
