pragma ComponentBehavior: Bound
import QtQuick
import Ostrane.Ui
import Ostrane.Phone

// The touch-tone keypad of a live call: the keys sent so far on one line (newest kept in view),
// then the twelve keys. Clicked and typed keys (digits, * and #) go through `keypad`, which the
// host owns for as long as it shows the call. It takes the keyboard when it appears.
//
//   KeypadState { id: keys; coordinator: root.coordinator; callId: root.reading.id }
//   KeypadPopover { anchor: keypadButton; shown: root.keypadShown; keypad: keys }
FocusScope {
    id: root

    required property KeypadState keypad

    objectName: "keypadView"
    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight
    activeFocusOnTab: true
    Accessible.role: Accessible.Grouping
    Keys.onPressed: event => event.accepted = root.keypad.type(event.text, event.isAutoRepeat)
    Component.onCompleted: root.forceActiveFocus()

    Column {
        id: column
        padding: 16
        spacing: 10

        Text {
            objectName: "keysSent"
            width: grid.width
            horizontalAlignment: Text.AlignHCenter
            text: root.keypad.sentLine
            font: TypeScale.monospacedDigits(TypeScale.system(20))
            color: Theme.ink
            textFormat: Text.PlainText
            maximumLineCount: 1
            elide: Text.ElideLeft
        }
        Grid {
            id: grid
            columns: 3
            columnSpacing: 10
            rowSpacing: 10

            Repeater {
                model: root.keypad.keys
                DialKey {
                    required property string modelData
                    objectName: "key" + modelData
                    key: modelData
                    size: 52
                    onClicked: root.keypad.press(modelData)
                }
            }
        }
    }
}
