import QtQuick
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Phone

// The phone pane while calling from this computer is not on: why, and the way to set it up.
ColumnLayout {
    id: root

    required property PhonePaneState pane

    objectName: "phoneOff"
    spacing: 0

    PageHeader {
        title: "Phone"
        Layout.fillWidth: true
        Layout.leftMargin: 24
        Layout.rightMargin: 24
        Layout.topMargin: 16
    }
    Item {
        Layout.fillHeight: true
    }
    StateNote {
        symbol: "phone"
        title: root.pane.noteTitle
        line: root.pane.noteLine
        identifier: root.pane.noteIdentifier
        Layout.fillWidth: true

        PillButton {
            id: setUp
            objectName: "setUpCalling"
            visible: root.pane.content === PhonePaneState.Off
            text: "Set up…"
            kind: PillButtonStyle.Primary
            onClicked: root.pane.setUp()
        }
    }
    Text {
        objectName: "extensionNote"
        visible: text !== ""
        text: root.pane.noteBelow
        font: TypeScale.system(12)
        color: Theme.inkSoft
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        Layout.fillWidth: true
        Layout.leftMargin: 30
        Layout.rightMargin: 30
    }
    Text {
        objectName: "phoneError"
        visible: text !== ""
        text: root.pane.errorLine
        font: TypeScale.system(12)
        color: Theme.red
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        topPadding: 8
        Layout.fillWidth: true
        Layout.leftMargin: 30
        Layout.rightMargin: 30
    }
    Item {
        Layout.fillHeight: true
    }

    // After sign-in, and when calling goes off, the keyboard starts on "Set up…".
    KeyboardStart {
        target: setUp
        active: setUp.visible
    }
}
