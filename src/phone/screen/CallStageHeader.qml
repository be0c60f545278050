pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Phone

// The call screen's header: back to where the call screen was opened from, the recording and
// lock badges, and Shrink to the call bar.
RowLayout {
    id: header

    required property CallScreenState screen

    spacing: 12

    KitButton {
        id: backButton
        objectName: "leaveCallScreen"
        tint: Theme.inkSoft
        padding: 4
        implicitWidth: implicitContentWidth + leftPadding + rightPadding
        implicitHeight: implicitContentHeight + topPadding + bottomPadding
        text: header.screen.backLabel
        Accessible.name: text
        onClicked: header.screen.leave()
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
        visible: header.screen.recordingBadge !== ""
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
                text: header.screen.recordingBadge
                font: TypeScale.system(12, Font.DemiBold)
                color: Theme.red
                textFormat: Text.PlainText
            }
        }
    }
    Row {
        objectName: "lockedBadge"
        visible: header.screen.locked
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
        onClicked: header.screen.leave()
    }
}
