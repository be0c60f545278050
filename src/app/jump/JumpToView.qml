pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Ostrane.Ui
import Ostrane.App


// The quick-jump panel over the whole window: a search field, up to 8 rows to open, and a
// footer with the keys. Made for each opening; it closes itself through the shell. It is a
// modal layer: Tab goes round the field and the rows only, and Escape closes it from any of
// them.
Item {
    id: root

    required property WindowEnvironment environment

    // The row that has the highlight takes the keyboard, when a row has it.
    function keyboardToSelected() {
        const row = rows.itemAt(jump.selected);
        if (row)
            row.forceActiveFocus(Qt.TabFocusReason);
    }

    objectName: "jumpPanel"

    JumpToState {
        id: jump
        shell: root.environment.shell
        session: root.environment.session
        coordinator: root.environment.calls
        sources: root.environment.jumpSources
    }
    Component.onCompleted: jump.start()

    T.Popup {
        parent: root
        width: root.width
        height: root.height
        padding: 0
        modal: true
        dim: false
        focus: true
        visible: true
        closePolicy: T.Popup.CloseOnEscape
        onClosed: jump.close()

        background: null
        contentItem: Item {
            // The dimmed backdrop: a click on it closes the panel.
            Rectangle {
                anchors.fill: parent
                color: Qt.rgba(0, 0, 0, 0.18)
                MouseArea {
                    objectName: "jumpBackdrop"
                    anchors.fill: parent
                    onClicked: jump.close()
                }
            }

            ContinuousRectangle {
                id: panel
                objectName: "jumpPanelCard"
                y: 120
                width: 560
                height: column.implicitHeight
                anchors.horizontalCenter: parent.horizontalCenter
                radius: 14
                color: Theme.raised
                borderColor: Theme.border

                // Clicks on the panel stay on it.
                MouseArea {
                    anchors.fill: parent
                }

                ColumnLayout {
                    id: column
                    width: parent.width
                    spacing: 0

                    RowLayout {
                        spacing: 10
                        Layout.fillWidth: true
                        Layout.leftMargin: 16
                        Layout.rightMargin: 16
                        Layout.topMargin: 14
                        Layout.bottomMargin: 14

                        Symbol {
                            name: "magnifyingglass"
                            size: 16
                            color: Theme.inkSoft
                        }
                        PlainTextField {
                            id: field
                            objectName: "jumpField"
                            placeholderText: "Name, number, thread or section"
                            maximumCharacters: 100
                            Accessible.name: "Name, number, thread or section"
                            font: TypeScale.system(20)
                            text: jump.text
                            onTextEdited: jump.text = text
                            // The panel's keyboard starts here.
                            focus: true
                            Layout.fillWidth: true
                            Keys.onReturnPressed: jump.open(jump.selected)
                            Keys.onEnterPressed: jump.open(jump.selected)
                            Keys.onUpPressed: jump.moveUp()
                            Keys.onDownPressed: jump.moveDown()
                        }
                        ContinuousRectangle {
                            radius: 6
                            color: "transparent"
                            borderColor: Theme.border
                            implicitWidth: escText.implicitWidth + 12
                            implicitHeight: escText.implicitHeight + 4
                            Text {
                                id: escText
                                anchors.centerIn: parent
                                text: "esc"
                                font: TypeScale.captionFont
                                color: Theme.inkSoft
                            }
                        }
                    }
                    Rectangle {
                        color: Theme.border
                        implicitHeight: 1
                        Layout.fillWidth: true
                    }
                    ColumnLayout {
                        visible: jump.count > 0
                        spacing: 2
                        Layout.fillWidth: true
                        Layout.margins: 6
                        Repeater {
                            id: rows
                            model: jump
                            delegate: T.AbstractButton {
                                id: row
                                required property int index
                                required property string kind
                                required property string title
                                required property string detail

                                objectName: "jumpResult"
                                hoverEnabled: true
                                focusPolicy: Qt.TabFocus
                                implicitHeight: 44
                                Layout.fillWidth: true
                                Accessible.name: title
                                onHoveredChanged: if (hovered) jump.selected = index
                                // A row reached by Tab has the highlight, so Return and the
                                // arrows go on from it as they do from the field.
                                onActiveFocusChanged: if (activeFocus) jump.selected = index
                                onClicked: jump.open(index)
                                Keys.onReturnPressed: jump.open(index)
                                Keys.onEnterPressed: jump.open(index)
                                Keys.onUpPressed: {
                                    jump.moveUp();
                                    root.keyboardToSelected();
                                }
                                Keys.onDownPressed: {
                                    jump.moveDown();
                                    root.keyboardToSelected();
                                }

                                background: ContinuousRectangle {
                                    radius: 10
                                    color: row.index === jump.selected ? Theme.hover : "transparent"

                                    FocusRing {
                                        anchors.fill: parent
                                        controlRadius: 10
                                        shown: row.visualFocus
                                    }
                                }
                                contentItem: RowLayout {
                                    spacing: 12
                                    Text {
                                        text: row.kind
                                        font: TypeScale.system(11, Font.DemiBold)
                                        color: Theme.inkSoft
                                        Layout.preferredWidth: 64
                                    }
                                    Text {
                                        text: row.title
                                        font: TypeScale.weighted(TypeScale.bodyFont, Font.Medium)
                                        color: Theme.ink
                                        textFormat: Text.PlainText
                                        elide: Text.ElideRight
                                        maximumLineCount: 1
                                        Layout.fillWidth: true
                                    }
                                    Text {
                                        text: row.detail
                                        font: TypeScale.detailFont
                                        color: Theme.inkSoft
                                        textFormat: Text.PlainText
                                        elide: Text.ElideRight
                                        maximumLineCount: 1
                                        Layout.leftMargin: 8
                                        Layout.maximumWidth: 220
                                    }
                                }
                                leftPadding: 10
                                rightPadding: 10
                            }
                        }
                    }
                    Text {
                        objectName: "jumpEmpty"
                        visible: jump.count === 0
                        text: jump.emptyText
                        font: TypeScale.detailFont
                        color: Theme.inkSoft
                        padding: 16
                        Layout.fillWidth: true
                    }
                    Rectangle {
                        color: Theme.border
                        implicitHeight: 1
                        Layout.fillWidth: true
                    }
                    Text {
                        text: "↩ opens · esc closes"
                        font: TypeScale.captionFont
                        color: Theme.inkSoft
                        leftPadding: 16
                        rightPadding: 16
                        topPadding: 8
                        bottomPadding: 8
                        Layout.fillWidth: true
                    }
                }
            }
        }
    }
}
