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
            ? conferenceMute
            : (screen.layout === CallScreenState.Listen ? listenMute : gridMute)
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

            RowLayout {
                spacing: 12
                Layout.fillWidth: true

                KitButton {
                    id: backButton
                    objectName: "leaveCallScreen"
                    tint: Theme.inkSoft
                    padding: 4
                    implicitWidth: implicitContentWidth + leftPadding + rightPadding
                    implicitHeight: implicitContentHeight + topPadding + bottomPadding
                    text: screen.backLabel
                    Accessible.name: text
                    onClicked: screen.leave()
                    contentItem: RowLayout {
                        spacing: 4
                        Symbol {
                            name: "chevron.left"
                            size: 12
                            color: Theme.inkSoft
                            Layout.alignment: Qt.AlignVCenter
                        }
                        Text {
                            text: backButton.text
                            font: TypeScale.system(13)
                            color: Theme.inkSoft
                            textFormat: Text.PlainText
                            Layout.alignment: Qt.AlignVCenter
                        }
                    }
                }
                Item {
                    Layout.fillWidth: true
                }
                ContinuousRectangle {
                    objectName: "recordingBadge"
                    visible: screen.recordingBadge !== ""
                    radius: 6
                    color: Theme.redWash
                    implicitWidth: badgeRow.implicitWidth + 18
                    implicitHeight: 24
                    Row {
                        id: badgeRow
                        anchors.centerIn: parent
                        spacing: 5
                        Symbol {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "circle.fill"
                            size: 8
                            color: Theme.red
                        }
                        Text {
                            text: screen.recordingBadge
                            font: TypeScale.system(12, Font.DemiBold)
                            color: Theme.red
                            textFormat: Text.PlainText
                        }
                    }
                }
                Row {
                    objectName: "lockedBadge"
                    visible: screen.locked
                    spacing: 5
                    Symbol {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "lock"
                        size: 12
                        color: Theme.inkSecondary
                    }
                    Text {
                        text: "Locked, new callers wait"
                        font: TypeScale.system(12.5)
                        color: Theme.inkSecondary
                        textFormat: Text.PlainText
                    }
                }
                RoundIconButton {
                    objectName: "shrinkCall"
                    symbol: "arrow.down.right.and.arrow.up.left"
                    title: "Shrink to the call bar"
                    size: 28
                    onClicked: screen.leave()
                }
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
                    ColumnLayout {
                        objectName: "conferenceBlock"
                        visible: screen.showsRoom
                        spacing: 0
                        Layout.maximumWidth: 560
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignHCenter

                        RowLayout {
                            spacing: 14
                            Layout.fillWidth: true
                            ContinuousRectangle {
                                implicitWidth: 48
                                implicitHeight: 48
                                radius: 15
                                color: Theme.fill
                                Accessible.ignored: true
                                Symbol {
                                    anchors.centerIn: parent
                                    name: "person.2"
                                    size: 20
                                    color: Theme.inkSoft
                                }
                            }
                            ColumnLayout {
                                spacing: 2
                                Layout.fillWidth: true
                                // The room's name gives way to the status only past 160 points.
                                Layout.minimumWidth: Math.min(implicitWidth, 160)
                                Text {
                                    objectName: "callName"
                                    text: root.reading.title
                                    font: TypeScale.tracked(TypeScale.system(root.compact ? 21 : 26, Font.DemiBold), -0.5)
                                    color: Theme.ink
                                    textFormat: Text.PlainText
                                    maximumLineCount: 1
                                    elide: Text.ElideRight
                                    Layout.fillWidth: true
                                }
                                Text {
                                    objectName: "memberCount"
                                    text: screen.memberCount
                                    font: TypeScale.system(13)
                                    color: Theme.inkSecondary
                                    textFormat: Text.PlainText
                                }
                            }
                            // Long words (a consultation's) set the status smaller rather than widen
                            // the block.
                            Text {
                                objectName: "callStatus"
                                text: root.reading.status
                                font: TypeScale.monospacedDigits(TypeScale.system(root.compact ? 26 : 34, Font.Light))
                                fontSizeMode: Text.HorizontalFit
                                minimumPointSize: root.smallestStatus
                                color: Theme.ink
                                textFormat: Text.PlainText
                                maximumLineCount: 1
                                elide: Text.ElideRight
                                horizontalAlignment: Text.AlignRight
                                Accessible.name: root.reading.spoken
                                Layout.leftMargin: 8
                                Layout.fillWidth: true
                                Layout.maximumWidth: implicitWidth
                            }
                        }
                        SectionLabel {
                            title: "In the call"
                            Layout.topMargin: 22
                            Layout.bottomMargin: 2
                        }
                        ColumnLayout {
                            objectName: "participants"
                            spacing: 0
                            Layout.fillWidth: true
                            Accessible.role: Accessible.List
                            Repeater {
                                model: screen.showsRoom ? callControls.participants : null
                                delegate: ParticipantRow {
                                    controls: callControls
                                    Layout.fillWidth: true
                                    Rectangle {
                                        anchors.bottom: parent.bottom
                                        width: parent.width
                                        height: 1
                                        color: Theme.line
                                    }
                                }
                            }
                        }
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
                    ColumnLayout {
                        objectName: "conferenceControls"
                        visible: screen.layout === CallScreenState.Conference
                        spacing: 16
                        Layout.topMargin: root.controlsMargin
                        Layout.alignment: Qt.AlignHCenter

                        Row {
                            spacing: 18
                            Layout.alignment: Qt.AlignHCenter
                            MuteTile {
                                id: conferenceMute
                                reading: root.reading
                                dock: dock
                                size: root.buttonSize
                            }
                            StageButton {
                                identifier: "hold"
                                symbol: "pause"
                                title: "Away"
                                size: root.buttonSize
                                enabled: root.reading.canHold
                                onClicked: dock.hold(screen.callId)
                            }
                            StageButton {
                                identifier: "addParty"
                                symbol: "person.badge.plus"
                                title: "Add"
                                size: root.buttonSize
                                onClicked: screen.addParty()
                            }
                            AudioTile {
                                coordinator: root.coordinator
                                size: root.buttonSize
                                open: root.devicesShown && parent.visible
                                onClicked: root.devicesShown = !root.devicesShown
                                onClosed: root.devicesShown = false
                            }
                        }
                        RoomBar {
                            controls: callControls
                            Layout.alignment: Qt.AlignHCenter
                        }
                    }
                    ColumnLayout {
                        objectName: "listenControls"
                        visible: screen.layout === CallScreenState.Listen
                        spacing: 12
                        Layout.topMargin: root.controlsMargin
                        Layout.alignment: Qt.AlignHCenter

                        Row {
                            spacing: root.columnGap
                            Layout.alignment: Qt.AlignHCenter
                            MuteTile {
                                id: listenMute
                                reading: root.reading
                                dock: dock
                                size: root.buttonSize
                            }
                            ListenModes {
                                controls: callControls
                                size: root.buttonSize
                                labelled: true
                                spacing: root.columnGap
                            }
                            AudioTile {
                                coordinator: root.coordinator
                                size: root.buttonSize
                                open: root.devicesShown && parent.visible
                                onClicked: root.devicesShown = !root.devicesShown
                                onClosed: root.devicesShown = false
                            }
                        }
                        Text {
                            objectName: "listenModeDetail"
                            text: screen.whoHearsYou
                            font: TypeScale.system(12.5)
                            color: Theme.inkSecondary
                            textFormat: Text.PlainText
                            Layout.alignment: Qt.AlignHCenter
                        }
                    }
                    Grid {
                        objectName: "gridControls"
                        visible: screen.layout === CallScreenState.Grid
                        columns: 4
                        columnSpacing: root.columnGap
                        rowSpacing: 14
                        horizontalItemAlignment: Grid.AlignHCenter
                        Layout.topMargin: root.controlsMargin
                        Layout.alignment: Qt.AlignHCenter

                        MuteTile {
                            id: gridMute
                            reading: root.reading
                            dock: dock
                            size: root.buttonSize
                        }
                        StageButton {
                            identifier: "cancelConsult"
                            visible: screen.consulting
                            symbol: "arrow.uturn.backward"
                            title: "Cancel"
                            size: root.buttonSize
                            onClicked: callControls.cancelConsult()
                        }
                        StageButton {
                            identifier: "hold"
                            visible: !screen.consulting
                            symbol: "pause"
                            title: "Hold"
                            size: root.buttonSize
                            enabled: root.reading.canHold
                            onClicked: dock.hold(screen.callId)
                        }
                        StageButton {
                            id: keypadButton
                            identifier: "keypad"
                            symbol: "circle.grid.3x3"
                            title: "Keypad"
                            size: root.buttonSize
                            enabled: root.reading.canMute
                            onClicked: root.keypadShown = !root.keypadShown

                            KeypadPopover {
                                anchor: keypadButton.button
                                below: true
                                shown: root.keypadShown
                                keypad: keys
                                onClosed: root.keypadShown = false
                            }
                        }
                        AudioTile {
                            coordinator: root.coordinator
                            size: root.buttonSize
                            open: root.devicesShown && parent.visible
                            onClicked: root.devicesShown = !root.devicesShown
                            onClosed: root.devicesShown = false
                        }
                        StageButton {
                            identifier: "completeTransfer"
                            visible: screen.consulting
                            symbol: "checkmark"
                            title: "Complete"
                            size: root.buttonSize
                            enabled: callControls.canHandOver
                            onClicked: callControls.completeTransfer()
                        }
                        StageButton {
                            identifier: "transfer"
                            visible: !screen.consulting
                            symbol: "arrow.left.arrow.right"
                            title: "Transfer"
                            size: root.buttonSize
                            enabled: callControls.canHandOver
                            onClicked: root.transferring = screen.callId
                        }
                        StageButton {
                            identifier: "mergeCalls"
                            visible: !screen.consulting && callControls.showsMerge
                            symbol: "arrow.triangle.merge"
                            title: "Merge"
                            size: root.buttonSize
                            enabled: callControls.canHandOver
                            onClicked: callControls.merge()
                        }
                        StageButton {
                            identifier: "addParty"
                            visible: !screen.consulting && screen.offersAdd && !callControls.showsMerge
                            symbol: "person.badge.plus"
                            title: "Add"
                            size: root.buttonSize
                            enabled: callControls.canHandOver
                            onClicked: screen.addParty()
                        }
                        ParkControl {
                            visible: callControls.parkSlots > 0
                            enabled: callControls.canHandOver
                            controls: callControls
                            parked: root.parked
                            tile: root.buttonSize
                        }
                        VoicemailDropControl {
                            visible: !screen.consulting && callControls.showsDrop
                            enabled: callControls.canHandOver
                            coordinator: root.coordinator
                            session: root.session
                            callId: screen.callId
                            tile: root.buttonSize
                        }
                        StageButton {
                            identifier: "startConference"
                            visible: callControls.showsConference
                            symbol: "person.2"
                            title: "Conference"
                            size: root.buttonSize
                            enabled: callControls.canHandOver
                            onClicked: callControls.startConference("")
                        }
                        RecordControl {
                            visible: form !== CallControlsState.None
                            controls: callControls
                            tile: root.buttonSize
                        }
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
