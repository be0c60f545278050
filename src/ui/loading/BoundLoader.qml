import QtQuick

// Makes `sourceComponent` while `active` and takes it down when that clears, as a Loader does,
// but can make a component declared in a file with `pragma ComponentBehavior: Bound` (Qt 6.4's
// Loader refuses one: "Cannot instantiate bound component outside its creation context"). With
// `fill` the item takes this one's size (a popup's content); otherwise this one takes the
// item's. The item takes the keyboard when this one has it.
FocusScope {
    id: root

    property bool active: true
    property Component sourceComponent
    property bool fill: false
    // The item made, none while inactive.
    property Item item: null

    implicitWidth: !root.item ? 0 : root.fill ? root.item.implicitWidth : root.item.width
    implicitHeight: !root.item ? 0 : root.fill ? root.item.implicitHeight : root.item.height

    Repeater {
        id: maker
        model: root.active && root.sourceComponent ? 1 : 0
        delegate: root.sourceComponent
        onItemRemoved: (index, gone) => {
            if (root.item === gone)
                root.item = null;
        }
        onItemAdded: (index, made) => {
            root.item = made;
            made.focus = true;
            if (root.fill) {
                made.width = Qt.binding(() => root.width);
                made.height = Qt.binding(() => root.height);
            }
        }
    }
}
