pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Shell
import Ostrane.Phone

// Park for one call: in the call bar (`tile` 0) a Park button that parks at once in the next
// free slot and a chevron that opens the park pad; on the call screen a tile that opens the
// pad. The pad closes before the park goes out; once the park has ended, successful or not,
// the parked calls are read again.
Item {
    id: root

    required property CallControlsState controls
    property ParkedCallsSource parked: null
    // The tile's size on the call screen; 0 for the call bar's form.
    property real tile: 0
    property bool choosing: false

    implicitWidth: root.tile > 0 ? tileForm.implicitWidth : compactRow.implicitWidth
    implicitHeight: root.tile > 0 ? tileForm.implicitHeight : compactRow.implicitHeight

    function park(slot: int) {
        root.choosing = false;
        root.controls.park(slot);
    }

    Connections {
        target: root.controls
        function onParkEnded() {
            if (root.parked)
                root.parked.refreshNow();
        }
    }

    // Made only on the call screen: the call bar has no tile size to draw it at.
    BoundLoader {
        id: tileForm
        active: root.tile > 0
        sourceComponent: StageButton {
            identifier: "park"
            symbol: "parkingsign"
            title: "Park"
            size: root.tile
            enabled: root.enabled
            onClicked: root.choosing = !root.choosing
        }
    }
    RowLayout {
        id: compactRow
        visible: root.tile <= 0
        spacing: 2

        RoundIconButton {
            objectName: "park"
            symbol: "parkingsign"
            title: "Park"
            size: 32
            onClicked: root.park(0)
        }
        KitButton {
            id: chevron
            objectName: "parkInSlot"
            implicitWidth: 14
            implicitHeight: 32
            padding: 0
            Accessible.name: "Park in a slot"
            onClicked: root.choosing = !root.choosing
            contentItem: Symbol {
                name: "chevron.down"
                size: 10
                color: Theme.inkSecondary
            }
        }
    }

    BarPopover {
        anchor: root
        below: root.tile > 0
        shown: root.choosing
        onOpened: pad.opened()
        onClosed: root.choosing = false

        ParkPad {
            id: pad
            slots: root.controls.parkSlots
            parked: root.parked
            onPark: slot => root.park(slot)
        }
    }
}
