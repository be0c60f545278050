import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Calls

// The filter row: date, direction, extension, "More filters", company number, "Went through"
// and "Clear", wrapping onto further lines when the window is narrow.
WordFlow {
    id: bar

    required property CallFilterBar filters

    spacing: 8
    lineSpacing: 8

    FilterMenu {
        id: dateChip
        title: "Date"
        chosen: bar.filters.dateChosen
        identifier: "callsDate"
        choices: bar.filters.dateChoices
        selection: bar.filters.dateKey
        actions: [{ title: "Custom range…", identifier: "customRange", perform: () => bar.filters.openCustomRange() }]
        onChoose: value => bar.filters.chooseDate(value)

        CustomRangePopover {
            filters: bar.filters
            y: dateChip.height + 6
        }
    }
    FilterMenu {
        title: "Direction"
        chosen: bar.filters.directionChosen
        identifier: "callsDirection"
        choices: bar.filters.directionChoices
        selection: bar.filters.directionKey
        onChoose: value => bar.filters.chooseDirection(value)
    }
    FilterMenu {
        visible: bar.filters.showsExtension
        title: "Extension"
        chosen: bar.filters.extensionChosen
        identifier: "callsExtension"
        choices: bar.filters.extensionChoices
        selection: bar.filters.extensionKey
        onChoose: value => bar.filters.chooseExtension(value)
    }
    Chip {
        objectName: "moreFilters"
        visible: bar.filters.showsMoreFilters
        symbol: "slider.horizontal.3"
        text: "More filters"
        selected: bar.filters.expanded
        Accessible.checked: bar.filters.expanded
        onClicked: bar.filters.toggleMoreFilters()
    }
    FilterMenu {
        visible: bar.filters.showsNumber
        title: "Company number"
        chosen: bar.filters.numberChosen
        identifier: "callsNumber"
        choices: bar.filters.numberChoices
        selection: bar.filters.numberKey
        onChoose: value => bar.filters.chooseNumber(value)
    }
    FilterMenu {
        visible: bar.filters.showsThrough
        title: "Went through"
        chosen: bar.filters.throughChosen
        identifier: "callsThrough"
        choices: bar.filters.throughChoices
        selection: bar.filters.throughKey
        onChoose: value => bar.filters.chooseThrough(value)
    }
    Controls.AbstractButton {
        id: clearButton
        objectName: "clearFilters"
        visible: bar.filters.showsClear
        height: 28
        leftPadding: 4
        rightPadding: 4
        contentItem: Text {
            text: "Clear"
            font: TypeScale.system(13, Font.Medium)
            color: Theme.inkSoft
            textFormat: Text.PlainText
            verticalAlignment: Text.AlignVCenter
        }
        background: Item {}
        focusPolicy: Qt.TabFocus
        onClicked: bar.filters.clear()

        FocusRing {
            anchors.fill: parent
            controlRadius: 4
            shown: clearButton.visualFocus
        }
    }
}
