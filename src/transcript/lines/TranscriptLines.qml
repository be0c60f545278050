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
    /// Whether the wheel and the pointer scroll the lines; while false they scroll the page
    /// around them (a short page brings the whole transcript into view first).
    property bool wheelScrolls: true

    objectName: "transcriptLines"

    // The stretch of the call on screen: the rows reaching into the list's height less 10
    // points at either edge.
    function updateVisibleStretch() {
        const frames = []
        const rows = list.contentItem.children
        for (let i = 0; i < rows.length; ++i) {
            const item = rows[i]
            if ((item.objectName === "transcriptLine" || item.objectName === "holdMarker") && item.visible) {
                const top = item.y - list.contentY
                frames.push(item.index, top, top + item.height)
            }
        }
        lines.page.showRows(frames, list.height)
    }

    // Once per turn of the event loop, however many changes came in it.
    Timer {
        id: stretchLater
        interval: 0
        onTriggered: lines.updateVisibleStretch()
    }

    ListView {
        id: list
        anchors { fill: parent; leftMargin: 10; rightMargin: 10 }
        topMargin: 8
        bottomMargin: 64
        spacing: 2
        clip: true
        model: lines.page.lines
        boundsBehavior: Flickable.StopAtBounds
        interactive: lines.wheelScrolls
        Controls.ScrollBar.vertical: Controls.ScrollBar {}
        delegate: TranscriptLineView {
            page: lines.page
            width: list.width
        }
        function centreCurrent() {
            if (lines.page.follow && lines.page.player.currentLine >= 0)
                positionViewAtIndex(lines.page.player.currentLine, ListView.Center)
        }
        onContentYChanged: stretchLater.start()
        onContentHeightChanged: stretchLater.start()
        onHeightChanged: stretchLater.start()
        onCountChanged: stretchLater.start()

        // Only the wheel stops the following; the list still scrolls.
        WheelHandler {
            enabled: lines.wheelScrolls
            acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
            blocking: false
            onWheel: event => {
                if (event.angleDelta.y !== 0 || event.pixelDelta.y !== 0)
                    lines.page.follow = false
            }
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
                    text: "Back to"
                    font: TypeScale.system(13, Font.DemiBold)
                    color: Theme.pageFill
                }
                PlaybackClock {
                    player: lines.page.player
                    baseFont: TypeScale.system(13, Font.DemiBold)
                    color: Theme.pageFill
                }
            }
        }
    }
}
