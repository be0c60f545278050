import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import Ostrane.Ui

// A day as three editable fields (month, day, year) after a label.
RowLayout {
    id: picker

    property string label
    property date day
    /// No day before this one is offered; none by default.
    property date earliest: new Date(1970, 0, 1)

    signal picked(date value)

    spacing: 6

    Text {
        text: picker.label
        font: TypeScale.system(13)
        color: Theme.inkSoft
        Layout.preferredWidth: 36
    }
    Controls.SpinBox {
        id: month
        from: 1; to: 12
        editable: true
        value: picker.day.getMonth() + 1
        Layout.preferredWidth: 64
        onValueModified: picker.pick()
    }
    Controls.SpinBox {
        id: dayOfMonth
        from: 1; to: 31
        editable: true
        value: picker.day.getDate()
        Layout.preferredWidth: 64
        onValueModified: picker.pick()
    }
    Controls.SpinBox {
        id: year
        from: 2000; to: 2100
        editable: true
        value: picker.day.getFullYear()
        textFromValue: value => String(value)
        Layout.preferredWidth: 78
        onValueModified: picker.pick()
    }

    function pick() {
        const chosen = new Date(year.value, month.value - 1, dayOfMonth.value);
        picked(chosen < earliest ? earliest : chosen);
    }
}
