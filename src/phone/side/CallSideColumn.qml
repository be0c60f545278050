import QtQuick
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Phone

// The sections beside the stage in a wide window, after the calls on hold: how others join
// a conference room; otherwise the caller's contact, the notes on this call, the contact's
// shared notes and the earlier calls with the number.
ColumnLayout {
    id: root

    required property CallSideState side
    required property CallNotesState notes

    spacing: 0

    SideSection {
        objectName: "joinSection"
        visible: root.side.inRoom
        SectionLabel {
            title: "How others join"
            Layout.bottomMargin: 8
        }
        JoinDetails {
            side: root.side
            Layout.fillWidth: true
        }
    }
    SideSection {
        objectName: "contactSection"
        visible: !root.side.inRoom
        padded: false
        CallerContact {
            side: root.side
            Layout.fillWidth: true
        }
    }
    SideSection {
        objectName: "notesSection"
        visible: !root.side.inRoom
        CallNotesPane {
            notes: root.notes
            Layout.fillWidth: true
        }
    }
    SideSection {
        objectName: "sharedNotesSection"
        visible: !root.side.inRoom && root.side.sharedNotes !== ""
        SharedNotes {
            side: root.side
            Layout.fillWidth: true
        }
    }
    SideSection {
        objectName: "earlierSection"
        visible: !root.side.inRoom && root.side.earlierCount > 0
        SectionLabel {
            title: "Earlier with " + root.side.name
            Layout.bottomMargin: 4
        }
        EarlierList {
            side: root.side
            Layout.fillWidth: true
        }
    }
}
