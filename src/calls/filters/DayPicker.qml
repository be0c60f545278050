pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Calls

// A day picker after a label: the day as an editable field ("Jan 5, 2030", "1/5/2030" or
// "2030-01-05" typed), and under it, opened by the calendar button or the field's Down
// key, a month grid to click or step through with the arrow keys.
ColumnLayout {
    id: picker

    property string label
    property date day
    /// No day before this one is offered; none by default.
    property date earliest: new Date(1970, 0, 1)
    property bool expanded: false

    signal picked(date value)

    spacing: 8

    MonthGrid {
        id: grid
        selected: picker.day // qmllint disable type
        earliest: picker.earliest // qmllint disable type
        onPicked: value => picker.picked(value)
    }

    RowLayout {
        spacing: 6
        Layout.fillWidth: true

        Text {
            text: picker.label
            font: TypeScale.system(13)
            color: Theme.inkSoft
            Layout.preferredWidth: 36
        }
        InputCapsule {
            height: 28
            Layout.fillWidth: true
            PlainTextField {
                id: field
                objectName: picker.objectName + "Field"
                text: grid.selectedText
                Accessible.name: picker.label
                Layout.fillWidth: true
                // A day that does not read, or comes too early, gives way to the chosen one.
                onEditingFinished: {
                    grid.pickText(text);
                    text = Qt.binding(() => grid.selectedText);
                }
                Keys.onDownPressed: picker.expanded = true
            }
        }
        RoundIconButton {
            objectName: picker.objectName + "Calendar"
            symbol: "calendar"
            title: picker.expanded ? "Hide calendar" : "Show calendar"
            size: 26
            onClicked: picker.expanded = !picker.expanded
        }
    }

    ColumnLayout {
        id: month
        visible: picker.expanded
        spacing: 4
        Layout.fillWidth: true
        focus: picker.expanded
        activeFocusOnTab: picker.expanded
        Keys.onLeftPressed: grid.step(-1)
        Keys.onRightPressed: grid.step(1)
        Keys.onUpPressed: grid.step(-7)
        Keys.onDownPressed: grid.step(7)
        Keys.onEscapePressed: event => {
            picker.expanded = false;
            event.accepted = true;
        }

        RowLayout {
            Layout.fillWidth: true
            RoundIconButton {
                objectName: picker.objectName + "PreviousMonth"
                symbol: "chevron.left"
                title: "Previous month"
                size: 22
                enabled: grid.canShowPrevious
                onClicked: grid.showPreviousMonth()
            }
            Text {
                objectName: picker.objectName + "Month"
                text: grid.title
                font: TypeScale.system(13, Font.DemiBold)
                color: Theme.ink
                horizontalAlignment: Text.AlignHCenter
                Layout.fillWidth: true
            }
            RoundIconButton {
                objectName: picker.objectName + "NextMonth"
                // The left chevron turned round: the symbol set has no right one.
                symbol: "chevron.left"
                rotation: 180
                title: "Next month"
                size: 22
                onClicked: grid.showNextMonth()
            }
        }

        GridLayout {
            columns: 7
            columnSpacing: 0
            rowSpacing: 0
            Layout.fillWidth: true

            Repeater {
                model: grid.weekdays
                Text {
                    required property string modelData
                    text: modelData
                    font: TypeScale.system(11, Font.Medium)
                    color: Theme.inkFaint
                    horizontalAlignment: Text.AlignHCenter
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                }
            }
            Repeater {
                model: grid
                Rectangle {
                    id: cell
                    required property int index
                    required property int day
                    required property bool inMonth
                    required property bool selected
                    required property bool today
                    required property bool available
                    required property string accessibleName

                    objectName: "dayCell"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    implicitHeight: 26
                    radius: 6
                    color: cell.selected ? Theme.accent : cellArea.containsMouse && cell.available ? Theme.hover : "transparent"
                    Accessible.role: Accessible.Button
                    Accessible.name: cell.accessibleName
                    Text {
                        anchors.centerIn: parent
                        text: cell.day
                        font: TypeScale.monospacedDigits(TypeScale.system(12, cell.today ? Font.Bold : Font.Normal))
                        color: cell.selected ? Theme.onSolid
                             : !cell.available ? Theme.inkFaint
                             : cell.today ? Theme.accent
                             : cell.inMonth ? Theme.ink : Theme.inkSoft
                        opacity: cell.inMonth || cell.selected ? 1 : 0.6
                    }
                    MouseArea {
                        id: cellArea
                        anchors.fill: parent
                        hoverEnabled: true
                        enabled: cell.available
                        onClicked: {
                            month.forceActiveFocus();
                            grid.pick(cell.index);
                        }
                    }
                }
            }
        }
    }
}
