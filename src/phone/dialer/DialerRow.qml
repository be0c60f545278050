import QtQuick
import Ostrane.Ui

// One dialer row: picture, title with its mark, detail line, source and call button. A double
// click or the call button calls; the context menu calls or asks to block the number.
Item {
    id: row

    required property int index
    required property string kind
    required property string number
    required property string title
    required property string detail
    required property string note
    required property string source
    required property string badge
    required property string timeText
    required property string notePiece
    required property string timePiece
    required property string blockNumber
    required property string avatarName
    property bool picked: false

    signal callRequested()
    signal blockRequested()

    objectName: "dialerRow"
    implicitHeight: line.implicitHeight + 18
    Accessible.role: Accessible.Grouping
    Accessible.name: row.title

    ContinuousRectangle {
        anchors.fill: parent
        radius: 10
        color: row.picked ? Theme.selection : hover.hovered ? Theme.hover : "transparent"
    }
    HoverHandler { id: hover }
    TapHandler {
        onDoubleTapped: row.callRequested()
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: menu.popup()
    }

    Item {
        id: line
        anchors { fill: parent; leftMargin: 8; rightMargin: 8; topMargin: 9; bottomMargin: 9 }
        implicitHeight: Math.max(32, texts.implicitHeight)

        Rectangle {
            id: picture
            visible: row.kind === "code" || row.kind === "group"
            anchors.verticalCenter: parent.verticalCenter
            width: 32
            height: 32
            radius: 16
            color: Theme.controlFill
            Accessible.ignored: true
            Symbol {
                anchors.centerIn: parent
                name: row.kind === "code" ? "star.fill" : "person.2.fill"
                size: 13
                color: Theme.inkSoft
            }
        }
        Avatar {
            visible: !picture.visible
            anchors.verticalCenter: parent.verticalCenter
            name: row.avatarName
            size: 32
        }
        Column {
            id: texts
            anchors { left: parent.left; leftMargin: 43; right: trailing.left; rightMargin: 11
                      verticalCenter: parent.verticalCenter }
            spacing: 2
            Row {
                width: parent.width
                spacing: 6
                Text {
                    width: Math.min(implicitWidth, parent.width - (badge.visible ? badge.width + 6 : 0))
                    text: row.title
                    font: TypeScale.system(13.5, Font.DemiBold)
                    color: Theme.ink
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Text {
                    id: badge
                    objectName: row.badge === "Not called back" ? "notCalledBack" : "missedBadge"
                    visible: row.badge !== ""
                    text: row.badge
                    font: TypeScale.system(11, Font.DemiBold)
                    color: Theme.amber
                    textFormat: Text.PlainText
                }
            }
            // The pieces bring their own "· ": the gap before one is a space's width.
            Row {
                width: parent.width
                spacing: 4
                clip: true
                visible: row.detail !== "" || row.note !== "" || row.timeText !== ""
                Text {
                    visible: row.detail !== ""
                    text: row.detail
                    font: TypeScale.monospacedDigits(TypeScale.system(12))
                    color: Theme.inkSoft
                    textFormat: Text.PlainText
                }
                Text {
                    visible: row.notePiece !== ""
                    text: row.notePiece
                    font: TypeScale.system(12)
                    color: Theme.amber
                    textFormat: Text.PlainText
                }
                Text {
                    visible: row.timePiece !== ""
                    text: row.timePiece
                    font: TypeScale.system(12)
                    color: Theme.inkSoft
                    textFormat: Text.PlainText
                }
            }
        }
        Row {
            id: trailing
            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
            spacing: 11
            Text {
                anchors.verticalCenter: parent.verticalCenter
                visible: row.source !== ""
                text: row.source
                font: TypeScale.system(10.5)
                color: Theme.inkSoft
                textFormat: Text.PlainText
                maximumLineCount: 1
            }
            RoundIconButton {
                objectName: "call-" + row.number
                symbol: "phone.fill"
                title: "Call " + row.title
                size: 28
                kind: hover.hovered ? PillButtonStyle.Positive : PillButtonStyle.Secondary
                onClicked: row.callRequested()
            }
        }
    }

    KitMenu {
        id: menu
        KitMenuItem {
            text: "Call " + row.title
            onTriggered: row.callRequested()
        }
        KitMenuItem {
            objectName: "blockCaller"
            visible: row.blockNumber !== ""
            height: visible ? implicitHeight : 0
            text: "Block this caller…"
            onTriggered: row.blockRequested()
        }
    }
}
