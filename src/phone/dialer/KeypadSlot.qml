pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls as Controls
import Ostrane.Ui
import Ostrane.Dialer

// Above the keypad: the best match of the typed text as a button that calls it, and "N more…",
// which opens the list of every match. 46 points high whether or not a match shows, so the
// keypad does not move; where room is short, `keepsHeight: false` makes it only as high as what
// shows (nothing without a match).
//
//   KeypadSlotState { id: slot; store: field.store; text: field.text }
//   KeypadSlot { slot: slot; width: parent.width }
Item {
    id: root

    required property KeypadSlotState slot
    property bool keepsHeight: true

    objectName: "keypadSlot"
    implicitHeight: keepsHeight ? 46 : matchLines.implicitHeight

    Column {
        id: matchLines
        anchors { left: parent.left; right: parent.right; top: parent.top }
        spacing: 4

        KitButton {
            objectName: "keypadMatch-" + root.slot.bestNumber
            visible: root.slot.hasMatch
            anchors.horizontalCenter: parent.horizontalCenter
            implicitWidth: Math.min(root.width, implicitContentWidth + leftPadding + rightPadding)
            implicitHeight: implicitContentHeight + topPadding + bottomPadding
            Accessible.name: root.slot.bestAccessibleName
            Controls.ToolTip.text: root.slot.bestHelp
            Controls.ToolTip.visible: hovered
            Controls.ToolTip.delay: 700
            onClicked: root.slot.call(0)
            contentItem: Row {
                spacing: 8
                Symbol {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "person.crop.circle"
                    size: 13
                    color: Theme.inkSoft
                    Accessible.ignored: true
                }
                Repeater {
                    model: root.slot.best
                    Row {
                        id: best
                        required property string titleBefore
                        required property string titleMarked
                        required property string titleAfter
                        required property string detailBefore
                        required property string detailMarked
                        required property string detailAfter
                        required property string detail
                        MarkedLine {
                            before: best.titleBefore
                            marked: best.titleMarked
                            after: best.titleAfter
                            font: TypeScale.system(12)
                        }
                        Text {
                            visible: best.detail !== ""
                            text: ", "
                            font: TypeScale.system(12)
                            color: Theme.inkSoft
                            textFormat: Text.PlainText
                        }
                        MarkedLine {
                            visible: best.detail !== ""
                            before: best.detailBefore
                            marked: best.detailMarked
                            after: best.detailAfter
                            font: TypeScale.system(12)
                        }
                    }
                }
            }
        }

        KitButton {
            id: more
            objectName: "keypadMoreMatches"
            visible: root.slot.moreText !== ""
            anchors.horizontalCenter: parent.horizontalCenter
            implicitWidth: implicitContentWidth + leftPadding + rightPadding
            implicitHeight: implicitContentHeight + topPadding + bottomPadding
            Accessible.name: root.slot.moreText
            onClicked: matches.open()
            contentItem: Row {
                spacing: 6
                Symbol {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "person.2.fill"
                    size: 12
                    color: Theme.inkSoft
                }
                Text {
                    text: root.slot.moreText
                    font: TypeScale.system(12)
                    color: Theme.inkSoft
                    textFormat: Text.PlainText
                }
            }

            Controls.Popup {
                id: matches
                objectName: "keypadMatches"
                y: -height - 4
                x: (more.width - width) / 2
                width: 380
                height: Math.min(340, implicitContentHeight + topPadding + bottomPadding)
                padding: 6
                background: ContinuousRectangle {
                    radius: 10
                    color: Theme.card
                    borderColor: Theme.border
                }
                contentItem: Flickable {
                    clip: true
                    implicitHeight: rows.implicitHeight
                    contentHeight: rows.implicitHeight
                    Controls.ScrollBar.vertical: Controls.ScrollBar { policy: Controls.ScrollBar.AlwaysOn }
                    Column {
                        id: rows
                        width: parent.width
                        Repeater {
                            model: root.slot.matches
                            DialerRow {
                                width: rows.width
                                onCallRequested: {
                                    matches.close();
                                    root.slot.call(index);
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
