pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Phone

// The side of a narrow call screen, one pane at a time behind its tab: the contact (or how
// others join a room), the notes, the earlier calls. The pane chosen outlives a wide spell. The
// pane is as high whichever shows, so a choice never moves what lies around it; `chosen` reports
// every click on a tab, and `holdsKeyboard` the keyboard on a tab or in the pane.
ColumnLayout {
    id: root

    required property CallSideState side
    required property CallNotesState notes
    // "Contact", "Notes" or "Earlier".
    property string pane: "Notes"
    readonly property bool holdsKeyboard: FocusTree.holds(root, Window.activeFocusItem)

    signal chosen()

    spacing: 12

    ChipTabs {
        objectName: "sidePanes"
        items: ["Contact", "Notes", "Earlier"]
        selection: root.pane
        onChosen: item => {
            root.pane = item;
            root.chosen();
        }
        Layout.alignment: Qt.AlignHCenter
    }
    ScrollView {
        id: scroll
        objectName: "sidePane"
        contentWidth: availableWidth
        ScrollBar.vertical.policy: ScrollBar.AsNeeded
        Layout.fillWidth: true
        Layout.preferredHeight: 160

        ColumnLayout {
            id: paneColumn
            width: scroll.availableWidth
            spacing: 8

            JoinDetails {
                visible: root.pane === "Contact" && root.side.inRoom
                side: root.side
                Layout.fillWidth: true
            }
            CallerContact {
                visible: root.pane === "Contact" && !root.side.inRoom
                side: root.side
                padded: false
                Layout.fillWidth: true
            }
            CallNotesPane {
                visible: root.pane === "Notes" && !root.side.inRoom
                notes: root.notes
                Layout.fillWidth: true
            }
            SharedNotes {
                visible: root.pane === "Notes" && root.side.sharedNotes !== ""
                side: root.side
                Layout.fillWidth: true
            }
            Text {
                visible: (root.pane === "Notes" && root.side.sharedNotes === "")
                         || (root.pane === "Earlier" && root.side.earlierCount === 0)
                text: root.pane === "Notes" ? "No shared notes for this caller." : "No earlier calls with this number."
                font: TypeScale.system(12.5)
                color: Theme.inkSecondary
                textFormat: Text.PlainText
            }
            EarlierList {
                visible: root.pane === "Earlier"
                side: root.side
                Layout.fillWidth: true
            }
        }
    }
}
