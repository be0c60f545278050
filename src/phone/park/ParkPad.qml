pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Shell
import Ostrane.Phone

// The park slots of the account with the call parked in each and the time since, and "Next
// free slot". A free slot parks the call there, by click or by typing its digit; the host
// closes the pad first, then parks (`park` with the slot, 0 for the next free one).
FocusScope {
    id: root

    required property int slots
    property ParkedCallsSource parked: null

    signal park(int slot)

    objectName: "parkPad"
    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight
    Accessible.role: Accessible.Grouping
    Keys.onPressed: event => {
        const slot = event.isAutoRepeat ? 0 : pad.slotFor(event.text);
        event.accepted = slot > 0;
        if (slot > 0)
            root.park(slot);
    }

    // Every opening takes the keyboard and asks for the parked calls afresh.
    function opened() {
        root.forceActiveFocus();
        if (root.parked)
            root.parked.refreshNow();
    }

    ParkPadState {
        id: pad
        parked: root.parked
        slots: root.slots
    }

    ColumnLayout {
        id: column
        anchors.centerIn: parent
        spacing: 12

        Text {
            text: "Park in a slot"
            font: TypeScale.system(13.5, Font.DemiBold)
            color: Theme.ink
            textFormat: Text.PlainText
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 16
        }
        Grid {
            columns: pad.columns
            columnSpacing: 8
            rowSpacing: 8
            Layout.alignment: Qt.AlignHCenter
            Layout.leftMargin: 16
            Layout.rightMargin: 16

            Repeater {
                model: pad.cells
                delegate: KitButton {
                    id: cell
                    required property int slot
                    required property string label
                    required property bool occupied
                    required property string caller
                    required property string status
                    required property string spoken

                    objectName: "parkIn-" + label
                    width: 112
                    height: Math.max(66, lines.implicitHeight + 12)
                    radius: 12
                    padding: 0
                    enabled: !occupied
                    fill: occupied ? "transparent" : Theme.fill
                    tint: Theme.ink
                    Accessible.name: spoken
                    onClicked: root.park(slot)

                    Rectangle {
                        anchors.fill: parent
                        visible: cell.occupied
                        radius: 12
                        color: "transparent"
                        border.width: 1
                        border.color: Theme.line
                    }
                    contentItem: Item {
                        Column {
                            id: lines
                            anchors.centerIn: parent
                            width: parent.width - 12
                            spacing: 2

                            Text {
                                width: parent.width
                                horizontalAlignment: Text.AlignHCenter
                                text: cell.label
                                font: TypeScale.monospacedDigits(TypeScale.system(17, Font.Medium))
                                color: cell.occupied ? Theme.inkSecondary : Theme.ink
                                textFormat: Text.PlainText
                            }
                            Text {
                                width: parent.width
                                visible: cell.occupied
                                horizontalAlignment: Text.AlignHCenter
                                text: cell.caller
                                font: TypeScale.system(12.5)
                                color: Theme.inkSoft
                                textFormat: Text.PlainText
                                maximumLineCount: 1
                                elide: Text.ElideRight
                            }
                            Text {
                                objectName: "parkStatus-" + cell.label
                                width: parent.width
                                horizontalAlignment: Text.AlignHCenter
                                text: cell.status
                                font: TypeScale.monospacedDigits(TypeScale.system(12.5))
                                color: cell.occupied ? Theme.inkSecondary : Theme.green
                                textFormat: Text.PlainText
                            }
                        }
                    }
                }
            }
        }
        PillButton {
            objectName: "parkNextFree"
            text: "Next free slot"
            compact: true
            Layout.fillWidth: true
            Layout.minimumHeight: 30
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.bottomMargin: 16
            onClicked: root.park(0)
        }
    }
}
