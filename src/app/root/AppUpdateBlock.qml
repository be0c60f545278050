import QtQuick
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.App

// Blocks the window while the server declares this build unusable; asks the server again every
// 30 seconds, so the block lifts when the verdict does.
SignInCanvas {
    id: root
    objectName: "appUpdateBlock"

    required property WindowEnvironment environment

    AppUpdateRecheck {
        environment: root.environment
    }

    SignInCard {
        anchors.horizontalCenter: parent.horizontalCenter

        contentItem: ColumnLayout {
            spacing: 16

            AppMark {
                Layout.alignment: Qt.AlignHCenter
            }
            GateTitle {
                text: RootWords.blockTitle
            }
            GateMessage {
                text: RootWords.blockMessage
            }
            GateMessage {
                objectName: "appUpdateNote"
                visible: root.environment.appUpdate.note !== ""
                text: root.environment.appUpdate.note
            }
            UpdateButton {
                Layout.alignment: Qt.AlignHCenter
                actions: root.environment.actions
            }
        }
    }
}
