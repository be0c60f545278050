import QtQuick
import QtQuick.Layouts
import Ostrane.Ui

// The rounded frame of a text field (a PlainTextField placed inside), with an optional
// leading symbol and a focus ring while the field has the keyboard. Set `height` as the screen asks (a search field: 34).
ContinuousRectangle {
    id: root

    property string symbol
    default property alias content: row.data
    // True while a field inside has the keyboard.
    readonly property bool editing: {
        for (let i = 0; i < row.children.length; ++i) {
            if (row.children[i].activeFocus)
                return true
        }
        return false
    }

    implicitHeight: 34
    implicitWidth: row.implicitWidth + 20
    radius: 8
    color: Theme.field
    borderColor: Theme.border

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        spacing: 7

        Symbol {
            visible: root.symbol !== ""
            name: root.symbol
            size: 12.5
            color: Theme.inkFaint
        }
    }

    FocusRing {
        anchors.fill: parent
        controlRadius: root.radius
        shown: root.editing
    }
}
