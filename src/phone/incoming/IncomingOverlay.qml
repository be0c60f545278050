import QtQuick
import Ostrane.Coordinator
import Ostrane.Phone

// The offers of this computer as a stack of incoming panels in a corner of the window. Lay it
// over the window; it takes clicks only on its cards.
Item {
    id: root

    required property MacCallCoordinator coordinator
    // The cards stand at the bottom corner while the call screen is shown, else at the top.
    property bool atBottom: false

    objectName: "incomingOverlay"

    IncomingOffersState {
        id: offersState
        coordinator: root.coordinator
    }

    Column {
        anchors.right: parent.right
        anchors.rightMargin: 20
        y: root.atBottom ? parent.height - 26 - height : 54
        spacing: 10

        Repeater {
            model: offersState.panels
            delegate: IncomingPanel {
                required property var modelData
                panel: modelData
                offers: offersState
            }
        }
    }
}
