pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls as Controls
import Ostrane.Ui
import Ostrane.Transcript

// The transcript's lines in the script or chat layout, word by word with playback; the list
// keeps the current line in the middle while it follows the player, and stops following when
// the wheel scrolls it, offering "Back to" the playing moment.
Item {
    id: lines

    required property TranscriptPageState page

    objectName: "transcriptLines"

    ListView {
        id: list
        anchors { fill: parent; leftMargin: 10; rightMargin: 10 }
        topMargin: 8
        bottomMargin: 64
        spacing: 2
        clip: true
        model: lines.page.lines
        boundsBehavior: Flickable.StopAtBounds
        Controls.ScrollBar.vertical: Controls.ScrollBar {}
        delegate: TranscriptLineView {
            page: lines.page
            width: list.width
        }
        function centreCurrent() {
            if (lines.page.follow && lines.page.player.currentLine >= 0)
                positionViewAtIndex(lines.page.player.currentLine, ListView.Center)
        }
    }
    Connections {
        target: lines.page.player
        function onCurrentLineChanged() { list.centreCurrent() }
    }
    Connections {
        target: lines.page
        function onFollowChanged() { list.centreCurrent() }
        function onLayoutChanged() { list.centreCurrent() }
    }
    WheelHandler {
        acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
        onWheel: event => {
            if (event.angleDelta.y !== 0 || event.pixelDelta.y !== 0)
                lines.page.follow = false
            event.accepted = false
        }
    }

    KitButton {
        objectName: "backToPlayback"
        visible: !lines.page.follow
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 18 }
        implicitHeight: 36
        implicitWidth: backRow.implicitWidth + 32
        radius: 18
        fill: Theme.ink
        onClicked: lines.page.follow = true
        contentItem: Item {
            Row {
                id: backRow
                anchors.centerIn: parent
                spacing: 6
                Symbol { name: "arrow.down"; size: 12; color: Theme.pageFill; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    text: "Back to " + lines.page.player.positionText
                    font: TypeScale.monospacedDigits(TypeScale.system(13, Font.DemiBold))
                    color: Theme.pageFill
                }
            }
        }
    }
}
