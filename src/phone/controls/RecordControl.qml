import QtQuick
import Ostrane.Ui
import Ostrane.Phone

// The recording of one call, as far as the server lets the person change it: nothing, a
// spinner while a change is on its way, a Record button, or the menu of a running recording
// (pause or resume, stop). Stopping a recording that cannot start again asks first. `tile`
// is the call screen's tile size; 0 gives the call bar's form.
Item {
    id: root

    required property CallControlsState controls
    property real tile: 0

    readonly property int form: root.controls.recordForm
    readonly property bool inTile: root.tile > 0

    visible: form !== CallControlsState.None
    implicitWidth: form === CallControlsState.Pending ? (inTile ? root.tile + 22 : 32)
                                                      : (form === CallControlsState.Record ? recordButton.implicitWidth
                                                                                           : menuButton.implicitWidth)
    implicitHeight: form === CallControlsState.Pending ? (inTile ? root.tile : 32)
                                                       : (form === CallControlsState.Record ? recordButton.implicitHeight
                                                                                            : menuButton.implicitHeight)

    Spinner {
        objectName: "recordingPending"
        anchors.centerIn: parent
        visible: root.form === CallControlsState.Pending
        size: 16
    }
    StageButton {
        id: recordButton
        visible: root.form === CallControlsState.Record
        identifier: "record"
        symbol: "record.circle"
        title: "Record"
        size: root.inTile ? root.tile : 32
        labelled: root.inTile
        onClicked: root.controls.changeRecording("start")
    }
    StageButton {
        id: menuButton
        visible: root.form === CallControlsState.Menu
        identifier: "recordingMenu"
        symbol: "record.circle.fill"
        title: root.controls.recordTitle
        danger: true
        size: root.inTile ? root.tile : 32
        labelled: root.inTile
        onClicked: anchor.toggleChoices(root.controls.recordTitle, [], undefined, [
            { title: root.controls.recordToggleTitle, identifier: "toggleRecording",
              perform: () => root.controls.changeRecording(root.controls.recordTitle === "Paused" ? "resume" : "pause") },
            { title: "Stop recording", identifier: "stopRecording",
              perform: () => { if (root.controls.stopRecording()) confirmStop.open(); } }
        ], undefined, () => {})

        PopUpAnchor {
            id: anchor
            view: menuButton.button
        }
    }

    ConfirmAlert {
        id: confirmStop
        objectName: "confirmStopRecordingDialog"
        title: "Stop recording?"
        message: "You won’t be able to start it again on this call."
        confirmTitle: "Stop recording"
        confirmName: "confirmStopRecording"
        cancelName: "cancelStopRecording"
        onConfirmed: root.controls.changeRecording("stop")
    }
}
