import QtQuick
import QtQuick.Layouts
import Ostrane.Ui

// The rounded frame of a text field (a PlainTextField placed inside), with an optional
// leading symbol and a focus ring while the field has the keyboard. Set `height` as the screen asks (a search field: 34).
ContinuousRectangle {
    id: root

    property string symbol
    default property alias content: row.data
    // True while the field inside has the keyboard.
    readonly property alias editing: scope.activeFocus

    implicitHeight: 34
    implicitWidth: row.implicitWidth + 20
    radius: 8
    color: Theme.field
    borderColor: Theme.border

    // The scope has the focus whenever the field in it does: that is what `editing` reads.
    FocusScope {
        id: scope
        anchors.fill: parent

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
    }

    FocusRing {
        anchors.fill: parent
        controlRadius: root.radius
        shown: root.editing
    }
}
