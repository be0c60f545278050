import QtQuick
import QtQuick.Layouts
import Ostrane.Ui

// One row of the Contacts lists: avatar, name, detail and an optional trailing text; a click
// chooses it, and its context menu (a right-click, or the Menu key or Shift+F10 on the row the
// keyboard is on) holds one call entry per number.
Rectangle {
    id: row

    required property string name
    required property string detail
    property string trailing
    /// Read out in place of the name when set.
    property string spoken
    property bool selected: false
    /// The list has the keyboard, and it is on this row: the row is lit as under the pointer,
    /// with the focus ring inside its edge.
    property bool keyboardOn: false
    /// The context menu's entries: [{ title, number }], in order.
    property var calls: []

    signal chosen()
    signal call(string number)

    function openMenu() {
        menu.toggleCommands(name, calls.map((entry, i) => ({
            title: entry.title,
            identifier: "rowCall-" + i,
            perform: () => row.call(entry.number)
        })));
    }

    implicitHeight: 48
    color: selected ? Theme.current.color(Theme.Accent, 0.14)
                    : (area.containsMouse || keyboardOn ? Theme.fillSubtle : "transparent")
    Accessible.role: Accessible.Button
    Accessible.name: (spoken !== "" ? spoken : name) + (detail !== "" ? ", " + detail : "")
    Accessible.onPressAction: row.chosen()

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.rightMargin: 14
        spacing: 10
        Avatar {
            name: row.name
            size: 30
        }
        ColumnLayout {
            spacing: 1
            Layout.fillWidth: true
            Text {
                text: row.name
                font: TypeScale.bodyFont
                color: Theme.ink
                textFormat: Text.PlainText
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Text {
                text: row.detail
                visible: row.detail !== ""
                font: TypeScale.detailFont
                color: Theme.inkSoft
                textFormat: Text.PlainText
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
        }
        Text {
            text: row.trailing
            visible: row.trailing !== ""
            font: TypeScale.monospacedDigits(TypeScale.detailFont)
            color: Theme.inkSoft
            textFormat: Text.PlainText
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onClicked: mouse => {
            if (mouse.button === Qt.RightButton)
                row.openMenu();
            else
                row.chosen();
        }
    }
    FocusRing {
        anchors.fill: parent
        anchors.margins: 3
        controlRadius: 6
        shown: row.keyboardOn
    }
    PopUpAnchor {
        id: menu
        view: row
    }
}
