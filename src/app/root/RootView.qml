import QtQuick
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.App
import Ostrane.Foundation
import Ostrane.Settings

// The main window's content: the service notice and the update offer above the screen the
// gates choose, the toast over everything, and a pending AI question over all of it, whatever
// the window shows.
// The screens are components that the presenter's content instantiates, outside the context a
// bound component would need, so this file reads its ids from them unbound.
// qmllint disable unqualified
AIPermissionPresenter {
    id: root

    required property WindowEnvironment environment
    readonly property RootViewState gates: environment.rootState

    session: environment.session

    FrameBackground {
        anchors.fill: parent
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ServiceStatusBar {
            Layout.fillWidth: true
            visible: root.environment.serviceStatus.hasNotice
            words: root.environment.serviceStatus.words
        }
        AppUpdateBar {
            Layout.fillWidth: true
            visible: root.environment.appUpdate.showsBanner
            actions: root.environment.actions
            note: root.environment.appUpdate.note
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            // One delegate per content key: another screen, or the main window of another
            // signed-in state, is built anew rather than updated.
            Repeater {
                model: [root.gates.contentKey]
                delegate: Loader {
                    width: parent ? parent.width : 0
                    height: parent ? parent.height : 0
                    sourceComponent: [updateBlock, startup, signIn, finishOnWeb, mainWindow, accountGate][root.gates.screen]
                    onLoaded: root.gates.noteShown(item.objectName)
                }
            }
        }
    }

    ToastOverlay {
        anchors.fill: parent
        toasts: root.environment.toasts
    }

    Component {
        id: updateBlock
        AppUpdateBlock {
            environment: root.environment
        }
    }
    Component {
        id: startup
        MacStartupView {
            actions: root.environment.actions
        }
    }
    Component {
        id: signIn
        SignInView {
            session: root.environment.session
            server: root.environment.apiBaseURL
            linkDomain: root.environment.linkDomain
        }
    }
    Component {
        id: finishOnWeb
        FinishOnWebGate {
            actions: root.environment.actions
            url: root.gates.finishOnWebUrl
        }
    }
    Component {
        id: mainWindow
        MainWindow {
            environment: root.environment
        }
    }
    Component {
        id: accountGate
        AccountGate {
            actions: root.environment.actions
        }
    }
}
