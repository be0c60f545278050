pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Coordinator
import Ostrane.Phone
import Ostrane.Shell
import Ostrane.Foundation

// The calls of this computer along the foot of the main window's detail area: a row per held
// call, oldest hold first, and the call bar of the shown call under them. Nothing while the
// call screen is shown. New cards spring in; going ones just go.
Rectangle {
    id: root

    required property MacCallCoordinator coordinator
    // Where "Open the call" shows the call screen.
    property MacShell shell: null
    property bool screen: false
    // The signed-in session, for the bar's account checks and the transfer picker's lists.
    property QuorvelSession session: null
    // The company's parked calls, which the park pad shows.
    property ParkedCallsSource parked: null
    // The call whose transfer picker is open; empty while none is.
    property string transferring: ""

    objectName: "callDock"
    color: Theme.pane
    implicitHeight: cards.implicitHeight
    clip: true

    CallDockState {
        id: dockState
        coordinator: root.coordinator
        shell: root.shell
        screen: root.screen
    }

    // The keyboard on a control of a row or the bar that goes with its call (ended from the
    // menu, or resumed from its row) would fall to nothing: the dial field takes it, where a
    // person dials next. Whether the control went is known once its removal is done; one still
    // in its place (the window only lost the keyboard) keeps it.
    property Item keyboardItem: null
    property Item leftItem: null
    function fellBack(): bool {
        const item = root.Window.activeFocusItem;
        return item === null || FocusTree.holds(item, root);
    }
    function handOnIfGone() {
        const left = root.leftItem;
        root.leftItem = null;
        if (root.fellBack() && (left === null || !left.visible || !FocusTree.holds(root, left)) && root.shell)
            root.shell.focusDialField();
    }
    Timer {
        id: handOn
        interval: 0
        onTriggered: root.handOnIfGone()
    }
    Connections {
        target: root.Window.window
        function onActiveFocusItemChanged() {
            if (root.keyboardItem !== null && root.fellBack()) {
                root.leftItem = root.keyboardItem;
                handOn.restart();
            }
            const item = root.Window.activeFocusItem;
            root.keyboardItem = FocusTree.holds(root, item) ? item : null;
        }
    }

    Behavior on implicitHeight {
        enabled: dockState.springs && !root.Theme.reduceMotion
        // A spring of about 0.4 s that barely overshoots.
        SpringAnimation { spring: 6; damping: 0.55; epsilon: 0.5 }
    }

    ColumnLayout {
        id: cards
        width: parent.width
        spacing: 0

        Repeater {
            model: dockState.heldRows
            delegate: HeldRow {
                dock: dockState
                Layout.fillWidth: true
                onTransfer: callId => root.transferring = callId
            }
        }
        Repeater {
            model: dockState.barId === "" ? [] : [dockState.barId]
            delegate: CallBar {
                reading: dockState.bar
                dock: dockState
                session: root.session
                parked: root.parked
                Layout.fillWidth: true
                onTransfer: callId => root.transferring = callId
            }
        }
    }

    TransferSheet {
        coordinator: root.coordinator
        session: root.session
        callId: root.transferring
        onFinished: root.transferring = ""
    }
}
