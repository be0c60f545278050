pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Ostrane.Ui
import Ostrane.Foundation
import Ostrane.Settings

// Wraps a window's whole content and shows the session's pending AI question over it as a
// sheet that only its buttons close.
Item {
    id: root

    required property QuorvelSession session
    default property alias content: holder.data

    AIPermissionPresenterState {
        id: presenter
        session: root.session
        displayed: root.visible && root.Window.window !== null && root.Window.window.visible
    }

    Item {
        id: holder
        anchors.fill: parent
    }

    Sheet {
        objectName: "aiPermissionPresenter"
        visible: presenter.sheet !== null
        closePolicy: Popup.NoAutoClose
        background: null // the sheet draws its own panel
        focus: true

        contentItem: BoundLoader {
            focus: true
            fill: true
            active: presenter.sheet !== null
            sourceComponent: AIPermissionSheet {
                sheet: presenter.sheet
            }
        }
    }
}
