pragma ComponentBehavior: Bound
import QtQuick
import Ostrane.Ui
import Ostrane.Coordinator
import Ostrane.Phone

// The offers of this computer as a stack of incoming panels in a corner of the window, the first
// few as cards and the rest behind "+N more", whose list takes the cards' place while open. Lay it
// over the window; it takes clicks only on its cards. In a column of its own (`stacked`, the
// floating call card) it is as large as its stack, which takes no room without offers. A new
// offer fades in as it slides down into place and the others move to make room, on the cards'
// spring; one that goes just goes. Without motion (the desktop's setting) cards appear in place.
Item {
    id: root

    required property MacCallCoordinator coordinator
    // The cards stand at the bottom corner while the call screen is shown, else at the top.
    property bool atBottom: false
    property bool stacked: false
    // A new offer's card is on its way in.
    readonly property bool entering: entrance.running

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

        // The cards move on their spring in a column of their own: "+N more" below them takes its
        // place at once, so it never stands over a card that moved in under it.
        Column {
            visible: !more.open
            spacing: 10
            add: root.Theme.reduceMotion ? null : entrance
            move: root.Theme.reduceMotion ? null : shift

            Repeater {
                model: more.open ? null : offersState.panels
                delegate: IncomingPanel {
                    offers: offersState
                }
            }
        }
        MoreOffers {
            id: more
            offers: offersState
            // Open, the list stands in the cards' place and takes what room the window has.
            listRoom: root.stacked ? 260 : Math.max(120, root.height - 54 - 26 - 60)
        }
    }

    Transition {
        id: entrance
        CardSpring {
            property: "opacity"
            from: 0
            to: 1
            epsilon: 0.005
        }
        CardSpring {
            property: "y"
            from: entrance.ViewTransition.destination.y - entrance.ViewTransition.item.height
        }
    }
    Transition {
        id: shift
        CardSpring {
            property: "y"
        }
        // A card still coming in when another arrives ends fully shown.
        CardSpring {
            property: "opacity"
            to: 1
            epsilon: 0.005
        }
    }
}
