import QtQuick
import QtQuick.Controls as Controls
import Ostrane.Ui

// A pane's Call chooser of several numbers: one NumberChoice (the `delegate`, as wide as
// `choiceWidth`) for each row of `model`, one under the other. The choices stand in a
// positioner, not a layout: a layout keeps a row its Repeater took away (a number moved or
// removed) until its next polish, and a change of its size before then lays out the freed row.
Controls.Popup {
    id: chooser

    property alias model: choices.model
    property alias delegate: choices.delegate
    /// The narrowest a choice is.
    property real minimumChoiceWidth: 200
    /// The width of every choice: the widest choice's own (a hidden one too), and at least
    /// `minimumChoiceWidth`.
    readonly property real choiceWidth: {
        // Read again whenever a choice is made or taken away, a reset of as many rows included.
        const changes = choices.changes;
        let widest = minimumChoiceWidth;
        for (let i = 0; changes > 0 && i < choices.count; ++i) {
            const choice = choices.itemAt(i);
            if (choice)
                widest = Math.max(widest, choice.implicitWidth);
        }
        return widest;
    }

    objectName: "numberChooser"
    padding: 6
    background: PanelBackground {}
    contentItem: Column {
        spacing: 2
        Repeater {
            id: choices
            /// Counts the choices made and taken away.
            property int changes: 0
            onItemAdded: ++changes
            onItemRemoved: ++changes
        }
    }
}
