import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Calls

// One call of the list, with its day's header above it when it is the first of its day. What
// it shows comes from the list model's roles; its actions go to the screen's state.
Column {
    id: row

    required property CallsScreenState screen
    required property int index
    required property string callId
    required property string title
    required property bool missed
    required property string directionSymbol
    required property string numberPrefix
    required property string transcriptTitle
    required property string subtitle
    required property string droppedVoicemail
    required property bool recorded
    required property bool transcribed
    required property string poorConnections
    required property string talkTime
    required property string time
    required property string callableNumber
    required property string otherName
    required property string accessibility
    required property bool firstOfDay
    required property bool lastOfDay
    required property string dayTitle
    required property string daySummary

    readonly property bool selected: screen.selectedId === callId

    // The screen knows which calls are on show: the last loaded one asks for the next page.
    // A row the view keeps for reuse counts as gone until it shows a call again.
    Component.onCompleted: screen.rowShown(callId)
    Component.onDestruction: screen?.rowGone(callId)
    ListView.onPooled: screen.rowGone(callId)
    ListView.onReused: screen.rowShown(callId)

    Item {
        visible: row.firstOfDay
        width: row.width
        height: visible ? dayRow.implicitHeight + 20 : 0
        Accessible.role: Accessible.StaticText
        Accessible.name: row.dayTitle + ", " + row.daySummary

        RowLayout {
            id: dayRow
            anchors { left: parent.left; right: parent.right; leftMargin: 24; rightMargin: 20; top: parent.top; topMargin: 14 }
            Text {
                text: row.dayTitle
                font: TypeScale.system(12, Font.DemiBold)
                color: Theme.inkMuted
                textFormat: Text.PlainText
                Layout.alignment: Qt.AlignBaseline
            }
            Item { Layout.fillWidth: true }
            Text {
                text: row.daySummary
                font: TypeScale.monospacedDigits(TypeScale.system(11.5))
                color: Theme.inkFaint
                textFormat: Text.PlainText
                Layout.alignment: Qt.AlignBaseline
            }
        }
    }

    Item {
        id: body
        objectName: "callRow"
        width: row.width
        height: Math.max(50, content.implicitHeight + 12)
        Accessible.role: Accessible.ListItem
        Accessible.name: row.accessibility

        ContinuousRectangle {
            anchors { fill: parent; leftMargin: 8; rightMargin: 8 }
            radius: 8
            color: row.selected ? Theme.selection : hover.hovered ? Theme.hover : "transparent"
        }

        HoverHandler { id: hover }
        TapHandler {
            acceptedButtons: Qt.LeftButton
            onTapped: row.screen.select(row.callId)
        }
        TapHandler {
            acceptedButtons: Qt.RightButton
            onTapped: menu.popup()
        }

        RowLayout {
            id: content
            anchors { left: parent.left; right: parent.right; leftMargin: 24; rightMargin: 18; verticalCenter: parent.verticalCenter }
            spacing: 12

            Symbol {
                name: row.directionSymbol
                size: 12
                color: row.missed ? Theme.red : Theme.inkFaint
                horizontalAlignment: Text.AlignHCenter
                Layout.preferredWidth: 18
                Accessible.ignored: true
            }

            ColumnLayout {
                spacing: 2
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                Text {
                    objectName: "callTitle"
                    text: row.title
                    font: TypeScale.system(13.5, Font.DemiBold)
                    color: row.missed ? Theme.red : Theme.ink
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
                // The line ends in "…" where the row is too narrow for it, never cut mid-letter.
                RowLayout {
                    spacing: 0
                    Layout.fillWidth: true
                    Layout.minimumWidth: 0
                    Text {
                        visible: text !== ""
                        text: row.numberPrefix
                        font: TypeScale.monospacedDigits(TypeScale.system(12.5))
                        color: Theme.inkSoft
                        textFormat: Text.PlainText
                    }
                    Text {
                        objectName: "callTranscriptTitle"
                        visible: text !== ""
                        text: row.transcriptTitle
                        font: TypeScale.system(12.5)
                        color: Theme.ink
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                        Layout.minimumWidth: 0
                        Layout.maximumWidth: Math.ceil(implicitWidth) // layouts round a fractional maximum down
                    }
                    Text {
                        objectName: "callSubtitle"
                        text: row.subtitle
                        font: TypeScale.system(12.5)
                        color: Theme.inkSoft
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                        Layout.minimumWidth: 0
                    }
                }
                Row {
                    visible: row.droppedVoicemail !== ""
                    spacing: 4
                    Symbol { name: "recordingtape"; size: 11.5; color: Theme.inkSoft }
                    Text {
                        text: row.droppedVoicemail
                        font: TypeScale.system(11.5)
                        color: Theme.inkSoft
                        textFormat: Text.PlainText
                    }
                }
            }

            Row {
                spacing: 8
                Accessible.ignored: true
                Layout.leftMargin: 8
                Symbol { visible: row.recorded; name: "record.circle"; size: 12; color: Theme.inkFaint }
                Symbol { visible: row.transcribed; name: "text.alignleft"; size: 12; color: Theme.inkFaint }
                Symbol {
                    id: poorMark
                    visible: row.poorConnections !== ""
                    name: "cellularbars"
                    size: 12
                    color: Theme.amber
                    HoverHandler { id: poorHover }
                    Controls.ToolTip.visible: poorHover.hovered
                    Controls.ToolTip.text: row.poorConnections
                }
            }

            Text {
                text: row.talkTime
                font: TypeScale.monospacedDigits(TypeScale.system(13, Font.Medium))
                color: Theme.ink
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignRight
                Layout.preferredWidth: 44
            }
            Text {
                text: row.time
                font: TypeScale.monospacedDigits(TypeScale.system(12.5))
                color: Theme.inkSoft
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignRight
                elide: Text.ElideLeft
                Layout.preferredWidth: 70
            }
            Item {
                Layout.preferredWidth: 26
                Layout.preferredHeight: 26
                RoundIconButton {
                    objectName: "callBack-" + row.callId
                    visible: row.callableNumber !== ""
                    anchors.fill: parent
                    symbol: "phone.fill"
                    title: "Call back"
                    size: 26
                    kind: PillButtonStyle.Positive
                    opacity: hover.hovered ? 1 : 0
                    onClicked: row.screen.callBack(row.callableNumber, row.otherName)
                }
            }
        }

        Rectangle {
            visible: !row.lastOfDay && !row.selected
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom; leftMargin: 54 + 8; rightMargin: 18 + 8 }
            height: 1
            color: Theme.border
        }

        KitMenu {
            id: menu
            KitMenuItem { text: "Open"; onTriggered: row.screen.select(row.callId) }
            KitMenuItem {
                text: "Call back"
                visible: row.callableNumber !== ""
                height: visible ? implicitHeight : 0
                onTriggered: row.screen.callBack(row.callableNumber, row.otherName)
            }
            KitMenuItem {
                text: "Block this caller…"
                visible: row.callableNumber !== ""
                height: visible ? implicitHeight : 0
                onTriggered: row.screen.blocking = row.callableNumber
            }
        }
    }
}
