import QtQuick
import QtQuick.Layouts
import Ostrane.Ui

// The everyday choice control: a compact secondary pill showing the selected choice's title and
// a chevron. The value is the caller's: bind `selection` and set it in `onChosen`, which also
// reports choosing the value already selected.
PillButton {
    id: control

    property string name
    property var choices: []
    property var selection

    readonly property string selectedTitle: anchor.selectedTitle(choices, selection)
    readonly property bool menuOpen: anchor.menuOpen

    signal chosen(var value)

    kind: PillButtonStyle.Secondary
    compact: true
    // Always its ideal size: a layout neither stretches nor squeezes it.
    Layout.fillWidth: false
    Layout.fillHeight: false
    Layout.minimumWidth: implicitWidth
    Layout.maximumWidth: implicitWidth
    Layout.minimumHeight: implicitHeight
    Layout.maximumHeight: implicitHeight
    Accessible.name: name
    Accessible.description: selectedTitle
    onClicked: anchor.toggleChoices(name, choices, selection, [], undefined, value => control.chosen(value))

    contentItem: Row {
        spacing: 6
        Text {
            visible: control.selectedTitle !== ""
            anchors.verticalCenter: parent.verticalCenter
            text: control.selectedTitle
            font: control.font
            color: control.labelColor
            textFormat: Text.PlainText
            maximumLineCount: 1
        }
        Symbol {
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron.down"
            size: 9
            color: Theme.inkSoft
        }
    }

    PopUpAnchor {
        id: anchor
        view: control
    }
}
