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
            // signed-in state, is built anew rather than updated. Each screen is loaded from
            // its file when it is shown, so the window's first frame waits only for its own.
            Repeater {
                model: [root.gates.contentKey]
                delegate: Loader {
                    width: parent ? parent.width : 0
                    height: parent ? parent.height : 0
                    Component.onCompleted: root.load(this, root.gates.screen)
                    onLoaded: root.gates.noteShown(item.objectName)
                }
            }
        }
    }

    ToastOverlay {
        anchors.fill: parent
        toasts: root.environment.toasts
    }

    // Makes the chosen screen from its file, with what it is given.
    function load(loader: Loader, screen: int) {
        const environment = root.environment;
        switch (screen) {
        case RootGate.UpdateBlock:
            loader.setSource("AppUpdateBlock.qml", {
                environment
            });
            break;
        case RootGate.Startup:
            loader.setSource("MacStartupView.qml", {
                actions: environment.actions
            });
            break;
        case RootGate.SignIn:
            loader.setSource("../signin/SignInView.qml", {
                session: environment.session,
                server: environment.apiBaseURL,
                linkDomain: environment.linkDomain
            });
            break;
        case RootGate.FinishOnWeb:
            loader.setSource("../signin/FinishOnWebGate.qml", {
                actions: environment.actions,
                url: root.gates.finishOnWebUrl
            });
            loader.item.url = Qt.binding(() => root.gates.finishOnWebUrl);
            break;
        case RootGate.MainWindow:
            loader.setSource("../main/MainWindow.qml", {
                environment
            });
            break;
        case RootGate.AccountGate:
            loader.setSource("../signin/AccountGate.qml", {
                actions: environment.actions
            });
            break;
        }
    }
}
