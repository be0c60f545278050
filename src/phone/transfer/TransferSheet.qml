pragma ComponentBehavior: Bound
import QtQuick
import Ostrane.Ui
import Ostrane.Foundation
import Ostrane.Coordinator
import Ostrane.Phone

// The transfer picker presented as a sheet for the call of `callId` while it is not empty;
// the sheet clears `callId` through `finished` when it closes.
Item {
    id: host

    required property MacCallCoordinator coordinator
    property QuorvelSession session: null
    property string callId

    signal finished()

    SheetPresenter {
        objectName: "transferSheetPresenter"
        presented: host.callId !== ""
        onDismissed: host.finished()
        sheet: TransferPicker {
            coordinator: host.coordinator
            session: host.session
            callId: host.callId
            onDismiss: host.finished()
        }
    }
}
