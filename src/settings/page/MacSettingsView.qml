import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Foundation
import Ostrane.Settings

// The Settings page of the main window: the index column beside the groups. Every settings
// section is one SettingsGroup in the content column; each is built with its own state and
// gets only what the window holds.
Item {
    id: root

    required property QuorvelSession session
    required property MacToasts toasts

    objectName: "settingsView"

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            objectName: "settingsIndex"
            color: Theme.sidebar
            Layout.preferredWidth: 260
            Layout.fillHeight: true

            ColumnLayout {
                anchors.fill: parent
                anchors.leftMargin: 10
                anchors.rightMargin: 10
                anchors.topMargin: 18
                anchors.bottomMargin: 14
                spacing: 1

                Text {
                    text: "Settings"
                    font: TypeScale.tracked(TypeScale.system(22, Font.DemiBold), -0.45)
                    color: Theme.text
                    textFormat: Text.PlainText
                    leftPadding: 10
                    rightPadding: 10
                    bottomPadding: 10
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Item {
                    Layout.fillHeight: true
                }
            }

            Rectangle {
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                anchors.right: parent.right
                width: 1
                color: Theme.line
            }
        }

        ScrollView {
            id: scroll
            objectName: "settingsContent"
            clip: true
            contentWidth: availableWidth
            contentHeight: groups.implicitHeight + 44
            ScrollBar.vertical.policy: ScrollBar.AlwaysOn
            Layout.fillWidth: true
            Layout.fillHeight: true

            ColumnLayout {
                id: groups
                x: 40
                y: 24
                width: Math.min(scroll.availableWidth - 80, 800)
                spacing: 28

                AIFeaturesSettings {
                    session: root.session
                    toasts: root.toasts
                    Layout.fillWidth: true
                }
            }
        }
    }
}
