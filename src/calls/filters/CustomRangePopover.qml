import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Calls

// The date chip's "Custom range" popover: two days, each typed or picked on its month grid
// (one grid open at a time, the first day's at the start), then "Show".
Controls.Popup {
    id: popover

    required property CallFilterBar filters

    visible: filters.choosingDates
    width: 260
    padding: 16
    modal: false
    closePolicy: Controls.Popup.CloseOnEscape | Controls.Popup.CloseOnPressOutside
    onClosed: filters.choosingDates = false

    background: ContinuousRectangle {
        radius: 10
        color: Theme.raised
        borderColor: Theme.border
    }

    contentItem: ColumnLayout {
        spacing: 12
        Keys.onReturnPressed: popover.filters.showRange()
        Keys.onEnterPressed: popover.filters.showRange()

        Text {
            text: "Custom range"
            font: TypeScale.system(13.5, Font.DemiBold)
            color: Theme.ink
        }
        DayPicker {
            id: fromPicker
            objectName: "rangeFrom"
            label: "From"
            expanded: true
            Layout.fillWidth: true
            onExpandedChanged: if (fromPicker.expanded) toPicker.expanded = false
            day: popover.filters.firstDay // qmllint disable type
            onPicked: value => popover.filters.firstDay = value
        }
        DayPicker {
            id: toPicker
            objectName: "rangeTo"
            label: "To"
            Layout.fillWidth: true
            onExpandedChanged: if (toPicker.expanded) fromPicker.expanded = false
            day: popover.filters.lastDay // qmllint disable type
            earliest: popover.filters.firstDay // qmllint disable type
            onPicked: value => popover.filters.lastDay = value
        }
        RowLayout {
            Item { Layout.fillWidth: true }
            PillButton {
                text: "Cancel"
                compact: true
                onClicked: popover.filters.choosingDates = false
            }
            PillButton {
                objectName: "showRange"
                text: "Show"
                kind: PillButtonStyle.Primary
                compact: true
                onClicked: popover.filters.showRange()
            }
        }
    }
}
