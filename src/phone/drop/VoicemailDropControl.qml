pragma ComponentBehavior: Bound
import QtQuick
import Ostrane.Ui
import Ostrane.Foundation
import Ostrane.Coordinator
import Ostrane.Phone

// Voicemail drop for one call: in the call bar (`tile` 0) a round button, on the call screen
// a tile; either opens the picker of the account's recordings. The files are read when the
// control shows and again at every opening; the choice starts empty at every opening.
Item {
    id: root

    required property MacCallCoordinator coordinator
    property QuorvelSession session: null
    required property string callId
    // The tile's size on the call screen; 0 for the call bar's form.
    property real tile: 0
    property bool open: false

    implicitWidth: root.tile > 0 ? tileForm.implicitWidth : compactButton.implicitWidth
    implicitHeight: root.tile > 0 ? tileForm.implicitHeight : compactButton.implicitHeight

    onVisibleChanged: if (visible) drop.load()
    Component.onCompleted: if (visible) drop.load()

    VoicemailDropState {
        id: drop
        coordinator: root.coordinator
        session: root.session
        callId: root.callId
        onDropped: root.open = false
    }

    // Made only on the call screen: the call bar has no tile size to draw it at.
    BoundLoader {
        id: tileForm
        active: root.tile > 0
        sourceComponent: StageButton {
            identifier: "voicemailDrop"
            symbol: "recordingtape"
            title: "Drop"
            size: root.tile
            enabled: root.enabled
            onClicked: root.open = !root.open
        }
    }
    RoundIconButton {
        id: compactButton
        objectName: "voicemailDrop"
        visible: root.tile <= 0
        symbol: "recordingtape"
        title: "Voicemail drop"
        size: 32
        onClicked: root.open = !root.open
    }

    BarPopover {
        anchor: root
        below: root.tile > 0
        shown: root.open
        onOpened: drop.opened()
        onClosed: root.open = false

        VoicemailDropPicker {
            drop: drop
        }
    }
}
