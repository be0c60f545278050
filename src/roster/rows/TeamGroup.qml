pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Roster

// A titled panel of Team screen rows: "Waiting · 3" over the rows on a card.
ColumnLayout {
    id: group

    required property TeamScreenState screen
    property string title
    property bool counted: true
    property TeamRowsModel rows

    spacing: 8
    Accessible.role: Accessible.Grouping
    Accessible.name: title

    SectionLabel {
        title: group.counted ? group.title + " · " + group.rows.count : group.title
    }
    PanelBackground {
        clip: true
        implicitHeight: rowColumn.implicitHeight
        Layout.fillWidth: true
        Column {
            id: rowColumn
            width: parent.width
            Repeater {
                model: group.rows
                TeamRow {
                    screen: group.screen
                    width: rowColumn.width
                }
            }
        }
    }
}
