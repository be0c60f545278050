import QtQuick
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Phone

// What acts on a whole conference room from the call screen: "Everyone", then one joined
// group of Mute others, Unmute all and Lock (Unlock while the room is locked). The server
// decides whether the user may; a refusal comes back as the coordinator's toast.
RowLayout {
    id: root

    required property CallControlsState controls

    objectName: "roomBar"
    spacing: 10

    Text {
        text: "Everyone"
        font: TypeScale.system(12.5)
        color: Theme.inkSecondary
        textFormat: Text.PlainText
    }
    ContinuousRectangle {
        radius: 8
        color: Theme.surface
        borderColor: Theme.line
        implicitWidth: group.implicitWidth
        implicitHeight: 32

        Row {
            id: group
            height: parent.height

            RoomButton {
                identifier: "muteOthers"
                title: "Mute others"
                symbol: "speaker.slash"
                onClicked: root.controls.hostAction("mute-others")
            }
            Rectangle {
                width: 1
                height: 32
                color: Theme.line
            }
            RoomButton {
                identifier: "unmuteAll"
                title: "Unmute all"
                symbol: "mic"
                onClicked: root.controls.hostAction("unmute-all")
            }
            Rectangle {
                width: 1
                height: 32
                color: Theme.line
            }
            RoomButton {
                identifier: "lockRoom"
                title: root.controls.roomLocked ? "Unlock" : "Lock"
                symbol: root.controls.roomLocked ? "lock.open" : "lock"
                onClicked: root.controls.hostAction(root.controls.roomLocked ? "unlock" : "lock")
            }
        }
    }

    component RoomButton: KitButton {
        id: button
        property string identifier
        property string title
        property string symbol

        objectName: identifier
        implicitWidth: implicitContentWidth + leftPadding + rightPadding
        implicitHeight: 32
        leftPadding: 12
        rightPadding: 12
        topPadding: 0
        bottomPadding: 0
        radius: 0
        text: title
        Accessible.name: title
        contentItem: Row {
            spacing: 5
            Symbol {
                anchors.verticalCenter: parent.verticalCenter
                name: button.symbol
                size: 12
                color: Theme.ink
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: button.title
                font: TypeScale.system(13)
                color: Theme.ink
                textFormat: Text.PlainText
            }
        }
    }
}
