import QtQuick
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.App
import Ostrane.Foundation
import Ostrane.Settings

// The main window's content: the service notice and the update offer above the screen the
// gates choose, the toast over everything, and a pending AI question over all of it, whatever
// the window shows.
// Each screen is loaded from its file when it is shown; while the start-up screen (the window's,
// over this view) waits for the saved session, the screens it can lead to are read in the
// background.
// qmllint disable unqualified
AIPermissionPresenter {
    id: root

    required property WindowEnvironment environment
    readonly property RootViewState gates: environment.rootState

    session: environment.session

    // The screens read ahead, held until the start-up screen has gone.
    property list<Component> readAhead

    Connections {
        target: root.Window.window
        enabled: root.gates.screen === RootGate.Startup && root.readAhead.length === 0

        function onFrameSwapped() {
            root.readAhead = [Qt.createComponent("../main/MainWindow.qml", Component.Asynchronous),
                Qt.createComponent("../signin/SignInView.qml", Component.Asynchronous)];
        }
    }
    Connections {
        target: root.gates
        enabled: root.readAhead.length > 0

        function onScreenChanged() {
            root.readAhead = [];
        }
    }

    FrameBackground {
        anchors.fill: parent
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // The bars are made while they have something to say.
        Loader {
            Layout.fillWidth: true
            active: root.environment.serviceStatus.hasNotice
            visible: active
            sourceComponent: ServiceStatusBar {
                words: root.environment.serviceStatus.words
            }
        }
        Loader {
            Layout.fillWidth: true
            active: root.environment.appUpdate.showsBanner
            visible: active
            sourceComponent: AppUpdateBar {
                actions: root.environment.actions
                note: root.environment.appUpdate.note
            }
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
            break; // the window shows the start-up screen over everything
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
