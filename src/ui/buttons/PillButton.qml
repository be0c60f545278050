import QtQuick
import Ostrane.Ui

// A text button in one of the six kinds of PillButtonStyle, optionally with a leading symbol.
KitButton {
    id: control

    property int kind: PillButtonStyle.Secondary
    property bool compact: false
    property string symbol

    readonly property color labelColor: Theme.current.color(PillButtonStyle.label(kind))

    font: TypeScale.weighted(TypeScale.controlFont, PillButtonStyle.fontWeight(kind))
    leftPadding: PillButtonStyle.horizontalPadding(compact)
    rightPadding: PillButtonStyle.horizontalPadding(compact)
    topPadding: 4
    bottomPadding: 4
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: Math.max(PillButtonStyle.minimumHeight(compact), implicitContentHeight + topPadding + bottomPadding)

    fill: Theme.current.color(PillButtonStyle.fill(kind), PillButtonStyle.fillOpacity(kind))
    tint: Theme.current.color(PillButtonStyle.tint(kind))
    radius: PillButtonStyle.radius(kind, height)
    borderColor: PillButtonStyle.bordered(kind) ? Theme.border : "transparent"
    Accessible.name: text

    // The label sits in the middle however wide the button is laid out. Its natural width comes
    // from the text's own, so a label cut short by a narrow layout never shrinks the button.
    contentItem: Item {
        id: content
        readonly property real symbolWidth: control.symbol !== "" ? symbolMark.width + label.spacing : 0
        implicitWidth: symbolWidth + title.implicitWidth
        implicitHeight: label.implicitHeight

        Row {
            id: label
            anchors.centerIn: parent
            spacing: 6
            Symbol {
                id: symbolMark
                visible: control.symbol !== ""
                name: control.symbol
                size: 13
                color: control.labelColor
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                id: title
                // A long label (an account's name) ends in "…" rather than running out of the button.
                width: Math.min(implicitWidth, Math.max(0, content.width - content.symbolWidth))
                text: control.text
                font: control.font
                color: control.labelColor
                textFormat: Text.PlainText
                maximumLineCount: 1
                elide: Text.ElideRight
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
