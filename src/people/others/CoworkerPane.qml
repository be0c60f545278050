import QtQuick
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Foundation
import Ostrane.Coordinator
import Ostrane.Shell
import Ostrane.People

// The pane of a chosen coworker: the header with Call, the calling notice and the coworker's
// recent calls.
ColumnLayout {
    id: pane

    required property string name
    required property string number
    required property MacCallCoordinator coordinator
    required property QuorvelSession session
    required property MacShell shell

    objectName: "coworkerPane"
    spacing: 20

    PaneCalling {
        id: calling
        coordinator: pane.coordinator
    }

    PersonHeader {
        name: pane.name
        line: "Coworker, Ext " + pane.number
        callEnabled: !calling.blocks
        Layout.fillWidth: true
        onCallPressed: calling.call(pane.number, pane.name)
    }
    CallingNoticeLine {
        calling: calling
        Layout.fillWidth: true
    }
    RecentCallsSection {
        recent: RecentCallsState {
            session: pane.session
            shell: pane.shell
            extension: pane.number
            search: pane.number
        }
        Layout.fillWidth: true
    }
}
