pragma ComponentBehavior: Bound
import QtQuick
import Ostrane.Ui

// The list of a pop-up menu: rows with section headings and check marks, a divider before the
// command rows, and an optional note. Pointer and keys move one highlight (the model's `lit`).
// The menu is as wide as its widest row, and at least `minWidth`.
ContinuousRectangle {
    id: root

    required property PopUpMenuModel model
    property real minWidth: 0

    readonly property real innerWidth: width - 10

    implicitWidth: Math.max(column.implicitWidth + 10, minWidth)
    implicitHeight: model.scrolls ? 402 : column.implicitHeight + 10
    radius: 12
    color: Theme.page
    borderColor: Theme.border
    clip: true
    objectName: "popUpMenu"
    Accessible.role: Accessible.PopupMenu
    Accessible.name: model.name

    component Divider: Item {
        width: root.innerWidth
        height: 9
        Rectangle {
            x: 6
            y: 4
            width: parent.width - 12
            height: 1
            color: Theme.border
        }
    }

    Flickable {
        anchors.fill: parent
        anchors.margins: 5
        contentWidth: width
        contentHeight: column.implicitHeight
        interactive: root.model.scrolls
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: column

            Repeater {
                model: root.model.rows
                Item {
                    id: cell
                    required property var modelData

                    width: Math.max(title.implicitWidth + 12 + check.implicitWidth + 20,
                                    heading.visible ? heading.implicitWidth : 0)
                    height: divider.height + heading.height + row.height

                    Divider {
                        id: divider
                        visible: cell.modelData.dividerAbove
                        height: visible ? 9 : 0
                    }
                    Text {
                        id: heading
                        y: divider.height
                        visible: cell.modelData.headingAbove
                        height: visible ? implicitHeight : 0
                        text: cell.modelData.section
                        leftPadding: 10
                        rightPadding: 10
                        topPadding: cell.modelData.id === 0 ? 4 : 8
                        bottomPadding: 3
                        font: TypeScale.system(11, Font.DemiBold)
                        color: Theme.inkSoft
                        textFormat: Text.PlainText
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                    ContinuousRectangle {
                        id: row
                        objectName: cell.modelData.identifier
                        y: divider.height + heading.height
                        width: root.innerWidth
                        height: 28
                        radius: 6
                        color: root.model.lit === cell.modelData.id ? Theme.selection : "transparent"
                        Accessible.role: Accessible.MenuItem
                        Accessible.name: cell.modelData.title
                        Accessible.selected: cell.modelData.chosen
                        Accessible.onPressAction: root.model.choose(cell.modelData.id)

                        Text {
                            id: title
                            x: 10
                            width: parent.width - 20 - 12 - check.implicitWidth
                            anchors.verticalCenter: parent.verticalCenter
                            text: cell.modelData.title
                            font: TypeScale.bodyFont
                            color: cell.modelData.disabled ? Theme.inkFaint
                                                           : cell.modelData.danger ? Theme.danger : Theme.ink
                            textFormat: Text.PlainText
                            maximumLineCount: 1
                            elide: Text.ElideRight
                        }
                        Symbol {
                            id: check
                            anchors.right: parent.right
                            anchors.rightMargin: 10
                            anchors.verticalCenter: parent.verticalCenter
                            name: "checkmark"
                            size: 11
                            color: title.color
                            opacity: cell.modelData.chosen ? 1 : 0
                        }
                        MouseArea {
                            anchors.fill: parent
                            hoverEnabled: true
                            enabled: !cell.modelData.disabled
                            onEntered: root.model.hover(cell.modelData.id)
                            onClicked: root.model.choose(cell.modelData.id)
                        }
                    }
                }
            }

            Item {
                visible: root.model.hasNote
                width: note.width
                height: visible ? 9 + note.height : 0
                Divider {}
                Text {
                    id: note
                    y: 9
                    width: Math.min(implicitWidth, 280)
                    leftPadding: 10
                    rightPadding: 10
                    bottomPadding: 4
                    text: root.model.note
                    font: TypeScale.captionFont
                    color: Theme.inkSoft
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                }
            }
        }
    }
}
