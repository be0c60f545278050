pragma ComponentBehavior: Bound
import QtQuick
import Ostrane.Ui

// A row of tabs over `items`. The selection belongs to the caller: bind `selection` and set it
// in `onChosen`, which also reports a click on the selected tab.
Row {
    id: root

    property var items: []
    property var selection
    property var label: item => String(item)
    // Optional: item => text, or undefined for no count.
    property var count: null
    // When set, each tab's object name: the prefix and its item ("peopleFilter-free").
    property string tabPrefix

    signal chosen(var item)

    spacing: 20

    Repeater {
        model: root.items
        Tab {
            required property var modelData
            objectName: root.tabPrefix === "" ? "" : root.tabPrefix + String(modelData)
            // The caller's functions, called as values (qmllint cannot tell a function property).
            text: root.label.call(root, modelData)
            count: root.count ? (root.count.call(root, modelData) ?? "") : ""
            selected: root.selection === modelData
            onClicked: root.chosen(modelData)
        }
    }
}
