import QtQuick
import QtQuick.Templates as T
import Ostrane.Ui

// An underlined tab: no fill and no wash, only the title colour and the underline change.
// `count`, when not empty, follows the title in the caption font with digits that do not shift.
T.AbstractButton {
    id: control

    property bool selected: false
    property string count

    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    padding: 0
    implicitWidth: implicitContentWidth
    implicitHeight: 30
    font: TypeScale.weighted(TypeScale.controlFont, ChipStyle.fontWeight(selected))
    Accessible.name: ChipStyle.tabAccessibleName(text, count)
    Accessible.selected: selected

    contentItem: Row {
        spacing: 5
        Text {
            text: control.text
            font: control.font
            color: Theme.current.color(ChipStyle.tabText(control.selected, control.pressed, control.hovered))
            textFormat: Text.PlainText
            maximumLineCount: 1
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            visible: control.count !== ""
            text: control.count
            font: TypeScale.monospacedDigits(TypeScale.captionFont)
            color: Theme.inkFaint
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    FocusRing {
        anchors.fill: parent
        controlRadius: 4
        shown: control.visualFocus
    }
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 2
        color: Theme.current.color(ChipStyle.tabUnderline(control.selected))
    }
}
