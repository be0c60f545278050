pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Foundation
import Ostrane.Shell
import Ostrane.Phone

// The call the coordinator shows, at the foot of the dock: the caller or room with the status
// line, and the call's controls while it lasts: Mute; Hold (Away in a room), or the way back
// from a consultation; then a listen session's modes, a room's Add and host menu, or the
// recording, the hand-on group (Transfer, Merge or Add, Park, Voicemail drop, Start a
// conference call) and Keypad; Complete transfer or Audio devices; Open the call and End
// call. Call again and Close once it has ended. Under it, a room's participants on request.
// `reading` is CallDockState.bar.
DockRow {
    id: root

    required property var reading
    required property CallDockState dock
    property QuorvelSession session: null
    property ParkedCallsSource parked: null
    // The room's participants are unfolded under the bar.
    property bool showingPeople: false

    // Transfer: the dock presents the transfer picker for this call.
    signal transfer(string callId)

    // The keypad and audio-devices popovers are open; the keys sent stay while the bar lives.
    property bool keypadShown: false
    property bool devicesShown: false

    objectName: "callBar"

    KeypadState {
        id: keys
        coordinator: root.dock.coordinator
        callId: root.reading.id
    }
    ConferenceLineLookUp {
        id: conferenceLine
        session: root.session
    }
    CallControlsState {
        id: callControls
        coordinator: root.dock.coordinator
        session: root.session
        shell: root.dock.shell
        callId: root.reading.id
        conferenceLine: conferenceLine
    }

    ColumnLayout {
        width: parent.width
        spacing: 10

        RowLayout {
            spacing: 12
            Layout.fillWidth: true

            Avatar {
                visible: root.reading.members.length === 0
                name: root.reading.title
                size: 32
            }
            MemberStack {
                visible: root.reading.members.length > 0
                names: root.reading.members
            }
            ColumnLayout {
                spacing: 2
                Layout.minimumWidth: 96
                Layout.fillWidth: true

                Text {
                    objectName: "callName"
                    text: root.reading.title
                    font: TypeScale.bodyStrongFont
                    color: Theme.ink
                    textFormat: Text.PlainText
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
                RowLayout {
                    spacing: 6
                    Layout.fillWidth: true

                    Text {
                        objectName: "callDetail"
                        visible: text !== ""
                        text: root.reading.detail
                        font: TypeScale.monospacedDigits(TypeScale.detailFont)
                        color: Theme.inkSoft
                        textFormat: Text.PlainText
                        maximumLineCount: 1
                    }
                    Text {
                        objectName: "callStatus"
                        visible: text !== ""
                        text: root.reading.status
                        font: TypeScale.monospacedDigits(TypeScale.detailFont)
                        color: root.reading.warning ? Theme.amber : Theme.inkSoft
                        textFormat: Text.PlainText
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        Accessible.name: root.reading.spoken
                        Layout.fillWidth: true
                    }
                }
                Text {
                    objectName: "callServiceStatus"
                    visible: text !== ""
                    text: root.reading.serviceStatus
                    font: TypeScale.captionFont
                    color: Theme.inkSoft
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                Text {
                    objectName: "recordingSaid"
                    visible: text !== ""
                    text: root.reading.recordingSaid
                    font: TypeScale.captionFont
                    color: Theme.inkSoft
                    textFormat: Text.PlainText
                    Layout.fillWidth: true
                }
            }
            KitButton {
                objectName: "showParticipants"
                visible: root.reading.members.length > 0
                implicitWidth: 24
                implicitHeight: 24
                padding: 0
                Accessible.name: root.showingPeople ? "Hide the people" : "Show the people"
                onClicked: root.showingPeople = !root.showingPeople
                contentItem: Symbol {
                    name: root.showingPeople ? "chevron.down" : "chevron.up"
                    size: 11
                    color: Theme.inkSoft
                }
            }
            Item {
                Layout.minimumWidth: 8
            }

            // The controls of a call that lasts.
            RowLayout {
                visible: !root.reading.finished
                spacing: 8

                RoundIconButton {
                    objectName: "mute"
                    symbol: root.reading.muted ? "mic.slash.fill" : "mic.fill"
                    title: root.reading.muted ? "Unmute" : "Mute"
                    size: 32
                    kind: root.reading.muted ? PillButtonStyle.Primary : PillButtonStyle.Secondary
                    enabled: root.reading.canMute
                    onClicked: root.dock.toggleMute(root.reading.id)
                }
                PillButton {
                    objectName: "cancelConsult"
                    visible: callControls.consulting
                    text: callControls.cancelTitle
                    compact: true
                    Layout.fillWidth: false
                    onClicked: callControls.cancelConsult()
                }
                RoundIconButton {
                    objectName: "hold"
                    visible: root.reading.showsHold
                    symbol: "pause.fill"
                    title: root.reading.holdTitle
                    size: 32
                    enabled: root.reading.canHold
                    onClicked: root.dock.hold(root.reading.id)
                }
                ListenModes {
                    visible: callControls.listening
                    controls: callControls
                }
                RoundIconButton {
                    objectName: "addParty"
                    visible: callControls.inRoom
                    symbol: "person.badge.plus"
                    title: "Add"
                    size: 32
                    onClicked: callControls.addParty()
                }
                RoundIconButton {
                    id: hostButton
                    objectName: "hostControls"
                    visible: callControls.inRoom
                    symbol: "ellipsis"
                    title: "Everyone in the call"
                    size: 32
                    onClicked: hostMenu.toggleChoices("Everyone in the call", [], undefined, [
                        { title: "Mute everyone else", identifier: "muteOthers",
                          perform: () => callControls.hostAction("mute-others") },
                        { title: "Unmute everyone", identifier: "unmuteAll",
                          perform: () => callControls.hostAction("unmute-all") },
                        { title: callControls.lockTitle, identifier: "lockRoom",
                          perform: () => callControls.hostAction(callControls.roomLocked ? "unlock" : "lock") }
                    ], undefined, () => {})

                    PopUpAnchor {
                        id: hostMenu
                        view: hostButton
                    }
                }
                RecordControl {
                    visible: callControls.showsRecord && form !== CallControlsState.None
                    controls: callControls
                }
                RowLayout {
                    visible: callControls.showsTransferGroup
                    spacing: 8

                    RoundIconButton {
                        objectName: "transfer"
                        symbol: "arrow.left.arrow.right"
                        title: "Transfer"
                        size: 32
                        enabled: callControls.canHandOver
                        onClicked: root.transfer(root.reading.id)
                    }
                    RoundIconButton {
                        objectName: "mergeCalls"
                        visible: callControls.showsMerge
                        symbol: "arrow.triangle.merge"
                        title: "Merge"
                        size: 32
                        enabled: callControls.canHandOver
                        onClicked: callControls.merge()
                    }
                    RoundIconButton {
                        objectName: "addParty"
                        visible: callControls.showsAdd
                        symbol: "person.badge.plus"
                        title: "Add"
                        size: 32
                        enabled: callControls.canHandOver
                        onClicked: callControls.addParty()
                    }
                    ParkControl {
                        visible: callControls.parkSlots > 0
                        enabled: callControls.canHandOver
                        controls: callControls
                        parked: root.parked
                    }
                    VoicemailDropControl {
                        visible: callControls.showsDrop
                        enabled: callControls.canHandOver
                        coordinator: root.dock.coordinator
                        session: root.session
                        callId: root.reading.id
                    }
                    RoundIconButton {
                        id: conferenceButton
                        objectName: "startConference"
                        visible: callControls.showsConference
                        symbol: "person.3"
                        title: "Start a conference call"
                        size: 32
                        enabled: callControls.canHandOver
                        onClicked: {
                            if (callControls.hostable.length === 0) {
                                callControls.startConference("");
                                return;
                            }
                            const items = [{ title: "Your conference line", identifier: "startLine",
                                             perform: () => callControls.startConference("") }];
                            for (const room of callControls.hostable)
                                items.push({ title: room.name, identifier: "startRoom-" + room.number,
                                             perform: () => callControls.startConference(room.id) });
                            conferenceMenu.toggleChoices("Start a conference call", [], undefined, items, undefined,
                                                         () => {});
                        }

                        PopUpAnchor {
                            id: conferenceMenu
                            view: conferenceButton
                        }
                    }
                }
                RoundIconButton {
                    id: keypadButton
                    objectName: "keypad"
                    visible: root.reading.showsKeypad
                    symbol: "circle.grid.3x3"
                    title: "Keypad"
                    size: 32
                    enabled: root.reading.canMute
                    onClicked: root.keypadShown = !root.keypadShown

                    KeypadPopover {
                        anchor: keypadButton
                        shown: root.keypadShown
                        keypad: keys
                        onClosed: root.keypadShown = false
                    }
                }
                PillButton {
                    objectName: "completeTransfer"
                    visible: callControls.consulting
                    text: "Complete transfer"
                    kind: PillButtonStyle.Primary
                    compact: true
                    enabled: callControls.canHandOver
                    Layout.fillWidth: false
                    onClicked: callControls.completeTransfer()
                }
                RoundIconButton {
                    id: devicesButton
                    objectName: "audioDevices"
                    visible: root.reading.showsAudioDevices
                    symbol: "speaker.wave.2"
                    title: "Audio devices"
                    size: 32
                    onClicked: root.devicesShown = !root.devicesShown

                    DevicesPopover {
                        anchor: devicesButton
                        shown: root.devicesShown
                        coordinator: root.dock.coordinator
                        onClosed: root.devicesShown = false
                    }
                }
                RoundIconButton {
                    objectName: "openCall"
                    symbol: "arrow.up.left.and.arrow.down.right"
                    title: "Open the call"
                    size: 32
                    onClicked: root.dock.openCall()
                }
                PillButton {
                    id: hangUpButton
                    objectName: "hangUp"
                    text: "End call"
                    symbol: "phone.down.fill"
                    kind: PillButtonStyle.Danger
                    compact: true
                    Layout.fillWidth: false
                    onClicked: if (root.dock.hangUp(root.reading.id, hangUpButton.activeFocus)) confirm.open()
                }
            }

            // The controls of an ended call.
            RowLayout {
                visible: root.reading.finished
                spacing: 8

                PillButton {
                    objectName: "callAgain"
                    visible: root.reading.callAgain
                    text: "Call again"
                    compact: true
                    onClicked: root.dock.callAgain(root.reading.id)
                }
                RoundIconButton {
                    objectName: "closeCall"
                    symbol: "xmark"
                    title: "Close"
                    size: 30
                    onClicked: root.dock.dismiss(root.reading.id)
                }
            }
        }

        // The room's participants, under the bar.
        ColumnLayout {
            objectName: "participants"
            visible: callControls.inRoom && root.showingPeople
            spacing: 0
            Layout.fillWidth: true
            Layout.leftMargin: 52
            Accessible.role: Accessible.Grouping

            Repeater {
                model: callControls.participants
                delegate: ParticipantRow {
                    controls: callControls
                    Layout.fillWidth: true
                }
            }
        }
    }

    EndForEveryone {
        id: confirm
        onConfirmed: root.dock.endCall(root.reading.id)
    }
}
