pragma ComponentBehavior: Bound
import QtQuick
import Ostrane.Coordinator
import Ostrane.Phone

// The offers of this computer as a stack of incoming panels in a corner of the window. Lay it
// over the window; it takes clicks only on its cards. In a column of its own (`stacked`, the
// floating call card) it is as large as its stack, which takes no room without offers.
Item {
    id: root

    required property MacCallCoordinator coordinator
    // The cards stand at the bottom corner while the call screen is shown, else at the top.
    property bool atBottom: false
    property bool stacked: false

    objectName: "incomingOverlay"
    implicitWidth: stack.implicitWidth
    implicitHeight: stack.implicitHeight

    IncomingOffersState {
        id: offersState
        coordinator: root.coordinator
    }

    Column {
        id: stack
        anchors.right: parent.right
        anchors.rightMargin: root.stacked ? 0 : 20
        y: root.stacked ? 0 : root.atBottom ? parent.height - 26 - height : 54
        spacing: 10

        Repeater {
            model: offersState.panels
            delegate: IncomingPanel {
                offers: offersState
            }
        }
    }
}
