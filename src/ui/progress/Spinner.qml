import QtQuick
import QtQuick.Templates as T
import Ostrane.Startup
import Ostrane.Ui

// An indeterminate progress spinner (SpinnerSpokes) as a control: `size` is its side (16 small,
// 10 mini, 32 large); `color` follows the surface it is drawn on. Hidden while not running.
T.BusyIndicator {
    id: control

    property real size: 16
    property color color: Theme.inkSoft

    implicitWidth: size
    implicitHeight: size
    padding: 0

    contentItem: SpinnerSpokes {
        size: control.size
        color: control.color
        running: control.running
        opacity: control.running ? 1 : 0
    }
}
