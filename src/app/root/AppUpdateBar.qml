import QtQuick
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.App

// The offer to update, until the person chooses Later.
Rectangle {
    id: root
    objectName: "appUpdateBar"

    required property RootActions actions
    property string note

    implicitHeight: Math.max(44, row.implicitHeight + 16)
    color: Theme.current.color(Theme.Accent, 0.14)

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 84
        anchors.rightMargin: 16
        anchors.topMargin: 8
        anchors.bottomMargin: 8
        spacing: 12

        Symbol {
            name: "arrow.down.circle"
            size: 16
            color: Theme.accent
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Accessible.role: Accessible.StaticText
            Accessible.name: root.note === "" ? RootWords.updateReady : RootWords.updateReady + " " + root.note

            Text {
                text: RootWords.updateReady
                textFormat: Text.PlainText
                font: TypeScale.system(13.5, Font.DemiBold)
                color: Theme.text
            }
            Text {
                Layout.fillWidth: true
                visible: root.note !== ""
                text: root.note
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: TypeScale.system(12.5)
                color: Theme.secondary
            }
        }
        Item {
            Layout.minimumWidth: 12
        }
        UpdateButton {
            actions: root.actions
        }
        PillButton {
            objectName: "appUpdateLater"
            kind: PillButtonStyle.Secondary
            compact: true
            text: RootWords.later
            onClicked: root.actions.later()
        }
    }

    Hairline {}
}
