pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls as Controls
import Ostrane.Ui
import Ostrane.Transcript

// The recording's waveform lanes under the analysis's pins and over the time axis, with the hold
// stretches, the stretch the transcript shows ("In view"), the find hits, the pointer's time with
// what was said there and the playhead. A click or drag scrubs, the arrow keys step five seconds,
// Home and End go to either end; to assistive technologies it is one adjustable position.
FocusScope {
    id: lanes

    required property TranscriptPageState page

    readonly property int laneTotal: Math.max(1, page.laneCount)
    readonly property real lanesHeight: 58 * laneTotal - 2
    /// Where the lanes begin, under the pins.
    readonly property real areaTop: area.y
    readonly property real length: page.player.length
    readonly property int bars: Math.max(24, Math.min(240, Math.floor(width * 0.25)))
    /// The stretch in view shows only once the transcript no longer follows playback.
    readonly property bool showsView: !page.follow && page.hasView
    /// Seconds under the pointer; -1 for none.
    property real hover: -1
    /// The last interaction was the pointer: no focus ring until a key is pressed.
    property bool byPointer: false

    function fraction(t) {
        return length > 0 ? Math.max(0, Math.min(1, t / length)) : 0
    }
    function seekBy(step) {
        page.seekFromLanes(Math.max(0, Math.min(page.player.position + step, length)))
    }

    implicitHeight: column.implicitHeight
    activeFocusOnTab: true
    onActiveFocusChanged: byPointer = false
    objectName: "playerLanes"

    Keys.onPressed: event => {
        if (event.key === Qt.Key_Right || event.key === Qt.Key_Up)
            lanes.seekBy(5)
        else if (event.key === Qt.Key_Left || event.key === Qt.Key_Down)
            lanes.seekBy(-5)
        else if (event.key === Qt.Key_Home)
            lanes.page.seekFromLanes(0)
        else if (event.key === Qt.Key_End)
            lanes.page.seekFromLanes(lanes.length)
        else
            return
        lanes.byPointer = false
        event.accepted = true
    }

    Column {
        id: column
        width: parent.width
        topPadding: 8
        spacing: 10

        // The analysis's marked moments: press one to play from a second before it.
        Item {
            id: pinsRow
            visible: lanes.page.hasPins && lanes.length > 0
            width: parent.width
            height: visible ? 20 : 0 // 24 high, reaching 4 points towards the lanes
            Repeater {
                model: lanes.page.pins
                KitButton {
                    required property var model
                    required property string chip
                    required property real seconds
                    required property string symbol
                    id: pin
                    objectName: "pin-" + chip
                    x: Math.min(seconds / lanes.length, 1) * pinsRow.width - 12
                    width: 24
                    height: 24
                    radius: 12
                    fill: pin.chip === "follow_up" ? Theme.amberWash : Theme.fillSubtle
                    Accessible.name: model.text
                    Controls.ToolTip.text: model.text
                    Controls.ToolTip.visible: hovered
                    Controls.ToolTip.delay: 700
                    onClicked: lanes.page.seekFromLanes(Math.max(seconds - 1, 0))
                    contentItem: Symbol {
                        name: pin.symbol
                        size: 10
                        color: pin.chip === "follow_up" ? Theme.amber : Theme.inkSoft
                    }
                }
            }
        }

        Item {
            id: area
            objectName: "lanesArea"
            width: parent.width
            height: lanes.lanesHeight
            Accessible.role: Accessible.Slider
            Accessible.name: "Playback position"
            Accessible.description: lanes.page.player.positionText + " of " + lanes.page.player.clockOf(lanes.length)
            Accessible.onIncreaseAction: lanes.seekBy(5)
            Accessible.onDecreaseAction: lanes.seekBy(-5)
            // What the adjustable element reports as its value.
            readonly property real value: lanes.page.player.position
            readonly property real minimumValue: 0
            readonly property real maximumValue: lanes.length
            readonly property real stepSize: 5

            FocusRing {
                objectName: "lanesFocusRing"
                anchors.fill: parent
                anchors.margins: -6
                controlRadius: 8
                radius: 8
                borderWidth: 2
                borderColor: Theme.accent
                shown: lanes.activeFocus && !lanes.byPointer
            }

            Canvas {
                id: canvas
                anchors.fill: parent
                Accessible.ignored: true
                property real position: lanes.fraction(lanes.page.player.position)
                property int peakChannels: lanes.page.player.peakChannels
                property color ink: Theme.ink
                property color accent: Theme.accent
                property color amber: Theme.amber
                property color hairline: Theme.hairline
                onPositionChanged: requestPaint()
                onPeakChannelsChanged: requestPaint()
                onWidthChanged: requestPaint()
                onInkChanged: requestPaint()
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
                            ctx.beginPath()
                            ctx.roundedRect(0, y, w, 4, 2, 2)
                            ctx.fill()
                            ctx.globalAlpha = 1
                            ctx.fillStyle = accent
                            ctx.beginPath()
                            ctx.roundedRect(0, y, position * w, 4, 2, 2)
                            ctx.fill()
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
                        const barWidth = Math.max(step - 2, 1)
                        for (let j = 0; j < m; ++j) {
                            const h = Math.max(heights[j] * 56, 2.24)
                            const y = count === 1 ? 58 * k + (56 - h) / 2 : (k === 0 ? 56 - h : 58 * k)
                            const tone = tones[j]
                            const played = position >= (j + 0.5) / m
                            const r = Math.min(barWidth, h) / 2
                            ctx.fillStyle = tone === 1 ? amber : tone === 0 ? accent : ink
                            ctx.globalAlpha = tone < 0 ? (played ? 0.6 : 0.15) : (played ? 1 : 0.3)
                            ctx.beginPath()
                            ctx.roundedRect(step * j + 1, y, barWidth, h, r, r)
                            ctx.fill()
                        }
                    }
                    ctx.globalAlpha = 1
                    if (count > 1) {
                        ctx.fillStyle = hairline
                        ctx.fillRect(0, 56, w, 2)
                    }
                }
            }

            // On hold: a hatched stretch, labelled with its length when there is room.
            Repeater {
                model: lanes.page.holdLabels
                HatchedBox {
                    id: holdBox
                    required property int index
                    required property string modelData
                    objectName: "holdStretch"
                    x: lanes.page.holdFractions[2 * index] * area.width
                    y: -4
                    width: Math.max((lanes.page.holdFractions[2 * index + 1] - lanes.page.holdFractions[2 * index]) * area.width,
                                    0.005 * area.width)
                    height: area.height + 8
                    radius: 8
                    hatchColor: Theme.current.color(Theme.Ink, 0.08)
                    borderColor: Theme.hairline
                    ContinuousRectangle {
                        objectName: "holdLabel"
                        visible: holdBox.width > 0.09 * area.width
                        x: 6
                        y: 6
                        implicitWidth: holdRow.implicitWidth + 16
                        implicitHeight: 20
                        radius: 10
                        color: Theme.cardFill
                        property alias text: holdText.text
                        Row {
                            id: holdRow
                            anchors.centerIn: parent
                            spacing: 3
                            Symbol { name: "music.note"; size: 11; color: Theme.inkSoft; anchors.verticalCenter: parent.verticalCenter }
                            Text {
                                id: holdText
                                text: holdBox.modelData
                                font: TypeScale.system(11, Font.DemiBold)
                                color: Theme.inkSoft
                            }
                        }
                    }
                }
            }

            // The stretch of the call the transcript shows, once it no longer follows playback.
            ContinuousRectangle {
                objectName: "inView"
                visible: lanes.showsView
                Accessible.ignored: true
                x: lanes.page.viewStart * area.width
                y: -8
                width: Math.max((lanes.page.viewEnd - lanes.page.viewStart) * area.width, 0.01 * area.width)
                height: area.height + 16
                radius: 8
                color: Theme.current.color(Theme.Accent, 0.05)
                borderColor: Theme.current.color(Theme.Accent, 0.5)
                borderWidth: 1.5
                Text {
                    y: parent.height + 18 - height
                    text: "In view"
                    font: TypeScale.system(11, Font.DemiBold)
                    color: Theme.accent
                }
            }

            Repeater {
                model: lanes.page.matchFractions
                Rectangle {
                    required property int index
                    required property real modelData
                    readonly property bool selected: index === lanes.page.matchIndex
                    objectName: selected ? "selectedMatchMark" : "matchMark"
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
                objectName: "playhead"
                Accessible.ignored: true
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

            MouseArea {
                anchors.fill: parent
                hoverEnabled: true
                function timeAt(x) {
                    const f = width >= 1 ? x / width : x
                    return lanes.length * (isNaN(f) ? 0 : Math.max(0, Math.min(1, f)))
                }
                function scrub(x) {
                    lanes.byPointer = true
                    lanes.hover = timeAt(x)
                    lanes.page.seekFromLanes(lanes.hover)
                }
                onPositionChanged: mouse => {
                    if (pressed)
                        scrub(mouse.x)
                    else
                        lanes.hover = timeAt(mouse.x)
                }
                onPressed: mouse => {
                    lanes.forceActiveFocus()
                    scrub(mouse.x)
                }
                onExited: lanes.hover = -1
            }

            // What was said under the pointer, over the lanes.
            ContinuousRectangle {
                id: card
                objectName: "hoverCard"
                visible: lanes.hover >= 0
                Accessible.ignored: true
                readonly property real f: lanes.fraction(lanes.hover)
                x: f * area.width - width * Math.max(0.14, Math.min(0.86, f))
                y: -height - 14
                width: cardColumn.implicitWidth + 24
                height: cardColumn.implicitHeight + 16
                radius: 10
                color: Theme.ink
                Column {
                    id: cardColumn
                    x: 12
                    y: 8
                    spacing: 2
                    Row {
                        spacing: 8
                        Text {
                            objectName: "hoverTime"
                            text: lanes.page.player.clockOf(Math.max(0, lanes.hover))
                            font: TypeScale.monospacedDigits(TypeScale.system(12, Font.DemiBold))
                            color: Theme.pageFill
                        }
                        Text {
                            objectName: "hoverSpeaker"
                            visible: text !== ""
                            text: lanes.hover >= 0 ? lanes.page.hoverSpeaker(lanes.hover) : ""
                            font: TypeScale.system(12, Font.DemiBold)
                            color: Theme.pageFill
                            opacity: 0.7
                            textFormat: Text.PlainText
                        }
                    }
                    Text {
                        objectName: "hoverText"
                        text: lanes.hover >= 0 ? lanes.page.hoverText(lanes.hover) : ""
                        font: TypeScale.system(12)
                        color: Theme.pageFill
                        opacity: 0.9
                        textFormat: Text.PlainText
                        width: Math.min(implicitWidth, 300)
                        wrapMode: Text.Wrap
                    }
                }
            }
        }

        // The time axis.
        Item {
            width: parent.width
            height: 14
            Accessible.ignored: true
            Repeater {
                model: lanes.page.axisTicks
                Text {
                    required property real modelData
                    objectName: "axisTick"
                    x: (lanes.length > 0 ? Math.min(modelData / lanes.length, 1) * parent.width : 0) - width / 2
                    anchors.verticalCenter: parent.verticalCenter
                    text: lanes.page.player.clockOf(modelData)
                    font: TypeScale.monospacedDigits(TypeScale.system(11.5))
                    color: Theme.inkSoft
                }
            }
        }
    }
}
