pragma ComponentBehavior: Bound
import QtQuick
import Ostrane.Ui
import Ostrane.Transcript

// The recording's waveform lanes with the hold stretches, find hits and the playhead; a click
// or drag scrubs, the arrow keys step five seconds, Home and End go to either end.
FocusScope {
    id: lanes

    required property TranscriptPageState page

    readonly property int laneTotal: Math.max(1, page.laneCount)
    readonly property real lanesHeight: 58 * laneTotal - 2
    readonly property real length: page.player.length
    readonly property int bars: Math.max(24, Math.min(240, Math.floor(width * 0.25)))
    property real hover: -1

    function fraction(t) {
        return length > 0 ? Math.max(0, Math.min(1, t / length)) : 0
    }

    implicitHeight: area.y + lanesHeight + 24
    activeFocusOnTab: true
    Accessible.role: Accessible.Slider
    Accessible.name: "Playback position"
    Accessible.description: page.player.clockText
    objectName: "playerLanes"

    Keys.onPressed: event => {
        if (event.key === Qt.Key_Right || event.key === Qt.Key_Up)
            lanes.page.seekFromLanes(Math.min(lanes.page.player.position + 5, lanes.length))
        else if (event.key === Qt.Key_Left || event.key === Qt.Key_Down)
            lanes.page.seekFromLanes(Math.max(lanes.page.player.position - 5, 0))
        else if (event.key === Qt.Key_Home)
            lanes.page.seekFromLanes(0)
        else if (event.key === Qt.Key_End)
            lanes.page.seekFromLanes(lanes.length)
        else
            return
        event.accepted = true
    }

    // Pins of the analysis: press one to play from a second before it.
    Item {
        id: pinsRow
        visible: lanes.page.hasPins && lanes.length > 0
        width: parent.width
        height: visible ? 28 : 0
        y: 8
        Repeater {
            model: lanes.page.pins
            KitButton {
                required property var model
                required property string chip
                required property real seconds
                required property string symbol
                id: pin
                objectName: "pin-" + chip
                x: lanes.fraction(seconds) * pinsRow.width - 12
                width: 24
                height: 24
                Accessible.name: model.text
                onClicked: lanes.page.seekFromLanes(Math.max(seconds - 1, 0))
                Rectangle {
                    anchors.fill: parent
                    radius: 12
                    color: pin.chip === "follow_up" ? Theme.amberWash : Theme.fillSubtle
                    Symbol { anchors.centerIn: parent; name: pin.symbol; size: 10; color: pin.chip === "follow_up" ? Theme.amber : Theme.inkSoft }
                }
            }
        }
    }

    Item {
        id: area
        y: pinsRow.y + pinsRow.height + 10
        width: parent.width
        height: lanes.lanesHeight

        Canvas {
            id: canvas
            anchors.fill: parent
            property real position: lanes.fraction(lanes.page.player.position)
            property int peakChannels: lanes.page.player.peakChannels
            property color ink: Theme.ink
            property color accent: Theme.accent
            property color amber: Theme.amber
            property color hairline: Theme.hairline
            onPositionChanged: requestPaint()
            onPeakChannelsChanged: requestPaint()
            onWidthChanged: requestPaint()
            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                const w = width
                const count = lanes.laneTotal
                if (peakChannels === 0) {
                    for (let f = 0; f < count; ++f) {
                        const y = (f + 0.5) * height / count - 2
                        ctx.globalAlpha = 0.15
                        ctx.fillStyle = ink
                        ctx.fillRect(0, y, w, 4)
                        ctx.globalAlpha = 1
                        ctx.fillStyle = accent
                        ctx.fillRect(0, y, position * w, 4)
                    }
                    return
                }
                for (let k = 0; k < count; ++k) {
                    const heights = lanes.page.laneHeights(k, lanes.bars)
                    const tones = lanes.page.laneTones(k, lanes.bars)
                    const m = heights.length
                    if (m === 0)
                        continue
                    const step = w / m
                    for (let j = 0; j < m; ++j) {
                        const h = Math.max(heights[j] * 56, 2.24)
                        const y = count === 1 ? 58 * k + (56 - h) / 2 : (k === 0 ? 56 - h : 58 * k)
                        const tone = tones[j]
                        const played = position >= (j + 0.5) / m
                        ctx.fillStyle = tone === 1 ? amber : tone === 0 ? accent : ink
                        ctx.globalAlpha = tone < 0 ? (played ? 0.6 : 0.15) : (played ? 1 : 0.3)
                        ctx.fillRect(step * j + 1, y, Math.max(step - 2, 1), h)
                    }
                }
                ctx.globalAlpha = 1
                if (count > 1) {
                    ctx.fillStyle = hairline
                    ctx.fillRect(0, 56, w, 2)
                }
            }
        }

        Repeater {
            model: lanes.page.holdFractions.length / 2
            Rectangle {
                required property int index
                x: lanes.page.holdFractions[2 * index] * area.width
                y: -4
                width: Math.max((lanes.page.holdFractions[2 * index + 1] - lanes.page.holdFractions[2 * index]) * area.width, 0.005 * area.width)
                height: area.height + 8
                radius: 8
                color: Theme.current.color(Theme.Ink, 0.06)
                border.color: Theme.hairline
            }
        }
        Repeater {
            model: lanes.page.matchFractions
            Rectangle {
                required property int index
                required property real modelData
                readonly property bool selected: index === lanes.page.matchIndex
                x: modelData * area.width - 1
                y: -4
                width: selected ? 4 : 3
                height: area.height + 8
                radius: 1.5
                color: selected ? Theme.red : Theme.amber
            }
        }
        Rectangle {
            visible: lanes.hover >= 0
            x: lanes.fraction(lanes.hover) * area.width
            y: -4
            width: 1
            height: area.height + 8
            color: Theme.current.color(Theme.Ink, 0.4)
        }
        Rectangle {
            x: canvas.position * area.width - 1
            y: -8
            width: 2
            height: area.height + 16
            color: Theme.ink
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                y: -4
                width: 12
                height: 12
                radius: 6
                color: Theme.ink
                border.color: Theme.cardFill
                border.width: 2.5
            }
        }
        Rectangle {
            visible: lanes.hover >= 0
            x: Math.max(0, Math.min(area.width - width, lanes.fraction(lanes.hover) * area.width - width * Math.max(0.14, Math.min(0.86, lanes.fraction(lanes.hover)))))
            y: -height - 14
            width: hoverText.implicitWidth + 24
            height: hoverText.implicitHeight + 16
            radius: 10
            color: Theme.ink
            Text {
                id: hoverText
                anchors.centerIn: parent
                text: lanes.hover >= 0 ? lanes.page.hoverText(lanes.hover) : ""
                font: TypeScale.system(12)
                color: Theme.pageFill
                textFormat: Text.PlainText
                width: Math.min(implicitWidth, 300)
                wrapMode: Text.Wrap
            }
        }
        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            function timeAt(x) {
                return lanes.length * Math.max(0, Math.min(1, x / Math.max(width, 1)))
            }
            onPositionChanged: mouse => {
                lanes.hover = timeAt(mouse.x)
                if (pressed)
                    lanes.page.seekFromLanes(timeAt(mouse.x))
            }
            onPressed: mouse => {
                lanes.forceActiveFocus()
                lanes.page.seekFromLanes(timeAt(mouse.x))
            }
            onExited: lanes.hover = -1
        }
    }
}
