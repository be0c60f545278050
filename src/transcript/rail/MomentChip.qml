import QtQuick
import Ostrane.Ui
import Ostrane.Transcript

// A moment of the call as a clock; pressing it plays from there.
KitButton {
    id: chip

    required property TranscriptPageState page
    property real seconds: 0
    readonly property string clock: page.player.clockOf(seconds)

    objectName: "moment-" + clock
    Accessible.name: "Play from " + clock
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: 22
    leftPadding: 6
    rightPadding: 6
    radius: 6
    fill: Theme.current.color(Theme.Accent, 0.14)
    onClicked: page.playMoment(seconds)
    contentItem: Text {
        text: chip.clock
        font: TypeScale.monospacedDigits(TypeScale.system(12, Font.DemiBold))
        color: Theme.accent
        verticalAlignment: Text.AlignVCenter
    }
}
