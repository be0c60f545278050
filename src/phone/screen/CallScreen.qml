pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Foundation
import Ostrane.Coordinator
import Ostrane.Shell
import Ostrane.Contacts
import Ostrane.Phone

// The full-window view of the coordinator's shown call, in place of the section's screen:
// the stage (back and shrink, the recording and lock badges, the caller or room with the
// status line, the controls, a room's bar, and End call) and beside it, in a wide window, a
// column with the calls on hold and the caller's contact, the notes on this call, the shared
// notes and the earlier calls (how others join, for a room); a narrow window shows one of
// them at a time under the stage. The call's words and its everyday actions are the call
// bar's (CallDockState); the screen's own rules are CallScreenState's, the side's
// CallSideState's. Leaving the screen leaves the call in the call bar.
Rectangle {
    id: root

    required property MacCallCoordinator coordinator
    property MacShell shell: null
    property QuorvelSession session: null
    // The company's parked calls, which the park pad shows.
    property ParkedCallsSource parked: null
    // The shared contacts, for the caller's contact.
    property ContactsStore contacts: null
    // The side pane a narrow window shows: "Contact", "Notes" or "Earlier".
    property string pane: "Notes"
    // The call whose transfer picker is open; empty while none is.
    property string transferring: ""

    // The keypad and audio popovers are open; the keys sent stay while the screen lives.
    property bool keypadShown: false
    property bool devicesShown: false
    readonly property bool compact: width < 760
    readonly property real buttonSize: compact ? 48 : (screen.layout === CallScreenState.Conference ? 52 : 60)
    // The room between the controls of a row, and above the controls.
    readonly property real columnGap: compact ? 6 : 22
    readonly property real controlsMargin: compact ? 14 : 22
    // The least the status line's type gives way to long words before they are cut.
    readonly property int smallestStatus: Math.ceil(TypeScale.system(18).pointSize)
    readonly property var reading: dock.bar

    objectName: "callScreen"
    color: Theme.canvas
    Accessible.role: Accessible.Grouping

    CallDockState {
        id: dock
        coordinator: root.coordinator
        shell: root.shell
        callScreen: true
    }
    CallScreenState {
        id: screen
        coordinator: root.coordinator
        shell: root.shell
        session: root.session
    }
    // How others join, beside the stage. The stage's Conference starts on the user's own line,
    // so its controls need no rooms: the screen asks for the line once.
    ConferenceLineLookUp {
        id: conferenceLine
        session: root.session
    }
    CallControlsState {
        id: callControls
        coordinator: root.coordinator
        session: root.session
        shell: root.shell
        callId: screen.callId
    }
    KeypadState {
        id: keys
        coordinator: root.coordinator
        callId: screen.callId
    }
    CallSideState {
        id: sideState
        coordinator: root.coordinator
        contacts: root.contacts
        session: root.session
        shell: root.shell
        callId: screen.callId
        conferenceLine: conferenceLine
    }
    CallNotesState {
        id: notesState
        coordinator: root.coordinator
        // A conference room has no notes of its own here.
        callId: sideState.inRoom ? "" : screen.callId
        zone: sideState.zone
    }

    // The keyboard starts on the call's first control, Mute of the call's layout, once it works
    // (never on End call, where a key press would hang up).
    KeyboardStart {
        readonly property StageButton mute: screen.layout === CallScreenState.Conference
            ? conferenceControls.mute
            : (screen.layout === CallScreenState.Listen ? listenControls.mute : gridControls.mute)
        target: mute.button
        active: mute.enabled && mute.visible
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        // The stage: its header, under it the rest, which scrolls when the window is too short
        // for all of it, and End call under that, always in sight. Where there is room, the
        // caller, the controls and End call stand together in the middle.
        ColumnLayout {
            spacing: 0
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: 18
            Layout.rightMargin: 18
            Layout.topMargin: 14
            Layout.bottomMargin: 14

            CallStageHeader {
                screen: screen
                Layout.fillWidth: true
            }

            Item {
                Layout.fillHeight: true
            }
            KeyboardFlickable {
                id: stageScroll
                objectName: "callStage"
                contentHeight: Math.max(height, stage.implicitHeight)
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredHeight: stage.implicitHeight
                Layout.maximumHeight: stage.implicitHeight

                ColumnLayout {
                    id: stage
                    width: stageScroll.width
                    height: stageScroll.contentHeight
                    spacing: 0

                    Item {
                        Layout.minimumHeight: root.compact ? 8 : 18
                        Layout.fillHeight: true
                    }

                    // The room once its details were read: its name, size and time, and its members.
                    ConferenceBlock {
                        visible: screen.showsRoom
                        screen: screen
                        controls: callControls
                        reading: root.reading
                        compact: root.compact
                        smallestStatus: root.smallestStatus
                        Layout.maximumWidth: 560
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignHCenter
                    }

                    // The caller, while the room's details are not known.
                    HeroAvatar {
                        objectName: "heroAvatar"
                        visible: !screen.showsRoom
                        name: root.reading.title
                        size: root.compact ? 72 : 100
                        ringing: false
                        Layout.alignment: Qt.AlignHCenter
                    }
                    Text {
                        objectName: "callName"
                        visible: !screen.showsRoom
                        text: root.reading.title
                        font: TypeScale.tracked(TypeScale.system(root.compact ? 21 : 28, Font.DemiBold), -0.6)
                        color: Theme.ink
                        textFormat: Text.PlainText
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        horizontalAlignment: Text.AlignHCenter
                        Layout.topMargin: 4
                        Layout.fillWidth: true
                    }
                    Text {
                        objectName: "callDetail"
                        visible: text !== "" && !screen.showsRoom
                        text: root.reading.detail
                        font: TypeScale.monospacedDigits(TypeScale.system(13.5))
                        color: Theme.inkSecondary
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignHCenter
                        Layout.topMargin: 3
                        Layout.fillWidth: true
                    }
                    Text {
                        objectName: "callStatus"
                        visible: !screen.showsRoom
                        text: root.reading.status
                        font: TypeScale.monospacedDigits(TypeScale.system(root.compact ? 34 : 46, Font.Light))
                        fontSizeMode: Text.HorizontalFit
                        minimumPointSize: root.smallestStatus
                        color: root.reading.warning ? Theme.amber : Theme.ink
                        textFormat: Text.PlainText
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        horizontalAlignment: Text.AlignHCenter
                        Accessible.name: root.reading.spoken
                        Layout.topMargin: 6
                        Layout.fillWidth: true
                    }

                    // The controls: a room's row over its bar, a listen session's row with who hears
                    // the person, or the grid, four to a row. Only the layout of the call shows.
                    ConferenceControls {
                        id: conferenceControls
                        visible: screen.layout === CallScreenState.Conference
                        screen: screen
                        dock: dock
                        controls: callControls
                        coordinator: root.coordinator
                        reading: root.reading
                        size: root.buttonSize
                        devicesShown: root.devicesShown
                        onDevicesToggled: root.devicesShown = !root.devicesShown
                        onDevicesClosed: root.devicesShown = false
                        Layout.topMargin: root.controlsMargin
                        Layout.alignment: Qt.AlignHCenter
                    }
                    ListenControls {
                        id: listenControls
                        visible: screen.layout === CallScreenState.Listen
                        screen: screen
                        dock: dock
                        controls: callControls
                        coordinator: root.coordinator
                        reading: root.reading
                        size: root.buttonSize
                        gap: root.columnGap
                        devicesShown: root.devicesShown
                        onDevicesToggled: root.devicesShown = !root.devicesShown
                        onDevicesClosed: root.devicesShown = false
                        Layout.topMargin: root.controlsMargin
                        Layout.alignment: Qt.AlignHCenter
                    }
                    GridControls {
                        id: gridControls
                        visible: screen.layout === CallScreenState.Grid
                        screen: screen
                        dock: dock
                        controls: callControls
                        coordinator: root.coordinator
                        session: root.session
                        parked: root.parked
                        keypad: keys
                        reading: root.reading
                        size: root.buttonSize
                        gap: root.columnGap
                        devicesShown: root.devicesShown
                        keypadShown: root.keypadShown
                        onDevicesToggled: root.devicesShown = !root.devicesShown
                        onDevicesClosed: root.devicesShown = false
                        onKeypadToggled: root.keypadShown = !root.keypadShown
                        onKeypadClosed: root.keypadShown = false
                        onTransferAsked: root.transferring = screen.callId
                        Layout.topMargin: root.controlsMargin
                        Layout.alignment: Qt.AlignHCenter
                    }

                    Item {
                        Layout.minimumHeight: root.compact ? 8 : 0
                        Layout.fillHeight: true
                    }

                    // The stage scrolls as a whole: the tabs bring their pane into sight with them,
                    // chosen or reached with the keyboard.
                    CallSidePanes {
                        id: sidePanes
                        visible: root.compact
                        side: sideState
                        notes: notesState
                        pane: root.pane
                        onPaneChanged: root.pane = pane
                        onChosen: stageScroll.reveal(sidePanes)
                        onHoldsKeyboardChanged: if (holdsKeyboard) stageScroll.reveal(sidePanes)
                        Layout.fillWidth: true
                        Layout.rightMargin: stageScroll.barRoom
                    }
                }
            }
            EndCallButton {
                id: endCall
                objectName: "hangUp"
                Layout.topMargin: root.compact ? 10 : 24
                Layout.alignment: Qt.AlignHCenter
                onClicked: if (dock.hangUp(screen.callId, endCall.activeFocus)) confirm.open()
            }
            Item {
                Layout.fillHeight: true
            }
        }

        // The side column of a wide window: the calls on hold, then the caller's sections.
        Rectangle {
            objectName: "callSideColumn"
            visible: !root.compact
            color: Theme.sidebar
            Layout.preferredWidth: 340
            Layout.fillHeight: true

            Rectangle {
                width: 1
                height: parent.height
                color: Theme.line
            }
            ScrollView {
                id: side
                anchors.fill: parent
                anchors.leftMargin: 1
                contentWidth: availableWidth

                ColumnLayout {
                    width: side.availableWidth
                    spacing: 0

                    Repeater {
                        model: dock.heldRows
                        delegate: ScreenHeldRow {
                            dock: dock
                            Layout.fillWidth: true
                        }
                    }
                    CallSideColumn {
                        side: sideState
                        notes: notesState
                        Layout.fillWidth: true
                    }
                }
            }
        }
    }

    EndForEveryone {
        id: confirm
        onConfirmed: dock.endCall(screen.callId)
    }
    TransferSheet {
        coordinator: root.coordinator
        session: root.session
        callId: root.transferring
        onFinished: root.transferring = ""
    }
}
