import QtQuick
import QtQuick.Templates as T
import Ostrane.Ui

// A checkbox-style toggle with a label that wraps. Bind `checked` and set it in `onToggled`.
T.CheckBox {
    id: control

    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: Math.max(implicitContentHeight, implicitIndicatorHeight) + topPadding + bottomPadding
    spacing: 8
    hoverEnabled: true
    opacity: WashRule.opacity(enabled)
    Accessible.name: text

    indicator: Rectangle {
        x: control.leftPadding
        y: control.topPadding + (control.availableHeight - height) / 2
        implicitWidth: 16
        implicitHeight: 16
        radius: 4
        color: control.checked ? Theme.solid : Theme.panel
        // The box's outline must stand out from the card it sits on (3:1 in both appearances).
        border.color: control.checked ? Theme.solid : Theme.inkFaint

        FocusRing {
            anchors.fill: parent
            controlRadius: parent.radius
            shown: control.visualFocus
        }
        Symbol {
            anchors.centerIn: parent
            visible: control.checked
            name: "checkmark"
            size: 12
            color: Theme.onSolid
        }
    }
    contentItem: Text {
        leftPadding: control.indicator.width + control.spacing
        text: control.text
        font: TypeScale.bodyFont
        color: Theme.ink
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        verticalAlignment: Text.AlignVCenter
    }
}
