pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Coordinator
import Ostrane.Phone

// The Phone pane's content while calling from this computer is on: the page title over the
// dialer's side lists in the left column, and centred on the right the status line, the dial
// field with its hint, the keypad slot over the dial keypad, the call button, the new-call
// notice and the emergency-address footer. `field` holds every rule and the lists' states;
// this file lays it out. A pane too short for all of it (a call bar under the pane) first gives
// up the room the hint and the best match keep while nothing shows; a shorter one (the smallest
// window) draws the dial stack smaller and keeps it in sight, from the dial field to the Call
// button.
Rectangle {
    id: root

    required property DialerFieldState field
    required property MacCallCoordinator coordinator
    // Where blocking a caller from the lists reports; none shows nothing.
    property MacToasts toasts: null

    // The status line's audio button asks the pane for its "Audio and alerts" sheet.
    signal audioSettings()

    objectName: "dialerField"
    color: Theme.page

    // The column around the dial stack: its margins, the status line, the spacers' least room
    // and the footer.
    readonly property real besideStack: 16 + statusLine.implicitHeight + 2 * 20
        + (footer.visible ? footer.implicitHeight + footer.Layout.bottomMargin : 0)
    // The dial stack at full size, from the field to the notice line, without the room the hint
    // and the best match keep (48 and 46 points).
    readonly property real stackHeight: 52 + keypad.heightAt(64) + callButton.Layout.topMargin
        + callButton.Layout.minimumHeight + notice.Layout.topMargin + notice.implicitHeight
    // Room for all of it: the hint and the best match keep theirs while nothing shows, so the
    // keypad stays put as they come and go.
    readonly property bool keepsRoom: scroller.height >= besideStack + stackHeight + 94
    // Too short for the dial stack at its full size.
    readonly property bool compact: scroller.height < besideStack + stackHeight
    readonly property real fieldHeight: compact ? 44 : 52
    // What the last edit cut off: the digits past the number's, else the characters past the
    // field's (a search's 100).
    readonly property string cutNote: root.field.cutNote !== "" ? root.field.cutNote : input.cut ? input.cutNote : ""

    // Scrolls the least that shows the dial field, the keypad and the Call button, once the
    // pane's new height, or the dial stack's, is laid out.
    Timer {
        id: inSight
        interval: 0
        onTriggered: {
            scroller.reveal(capsule);
            scroller.reveal(callButton);
        }
    }

    Component.onCompleted: {
        input.forceActiveFocus();
        root.field.takeDialRequest();
    }

    Connections {
        target: root.field
        function onFocusRequested() {
            input.forceActiveFocus();
        }
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        // The left column: the page title over the dialer's side lists.
        Rectangle {
            color: Theme.pane
            Layout.preferredWidth: 340
            Layout.fillHeight: true

            ColumnLayout {
                anchors.fill: parent
                anchors.topMargin: 16
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                spacing: 12

                PageHeader {
                    title: "Phone"
                    Layout.fillWidth: true
                    Layout.leftMargin: 8
                    Layout.rightMargin: 8
                }
                DialerLists {
                    lists: root.field.lists
                    toasts: root.toasts
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                }
            }
            Rectangle {
                anchors.right: parent.right
                width: 1
                height: parent.height
                color: Theme.border
            }
        }

        KeyboardFlickable {
            id: scroller
            objectName: "dialerScroller"
            contentHeight: dialColumn.height
            Layout.fillWidth: true
            Layout.fillHeight: true
            onHeightChanged: inSight.restart()
            Component.onCompleted: inSight.restart()

            ColumnLayout {
                id: dialColumn
                width: scroller.width
                height: Math.max(implicitHeight, scroller.height)
                spacing: 0

                PhoneStatusLine {
                    id: statusLine
                    status: PhoneStatusLineState {
                        coordinator: root.coordinator
                    }
                    onAudioSettings: root.audioSettings()
                    Layout.fillWidth: true
                    Layout.leftMargin: 28
                    Layout.rightMargin: 28
                    Layout.topMargin: 16
                }
                Item {
                    Layout.minimumHeight: root.compact ? 8 : 20
                    Layout.fillHeight: true
                }

                // The dial stack.
                ColumnLayout {
                    spacing: 0
                    // A short pane's hint and best match come and go with the typed text.
                    onImplicitHeightChanged: inSight.restart()
                    Layout.maximumWidth: 380
                    Layout.fillWidth: true
                    Layout.leftMargin: 28
                    Layout.rightMargin: 28
                    Layout.alignment: Qt.AlignHCenter

                    InputCapsule {
                        id: capsule
                        height: root.fieldHeight
                        Layout.preferredHeight: root.fieldHeight
                        Layout.fillWidth: true
                        radius: root.fieldHeight / 2

                        Item {
                            Layout.preferredWidth: 30
                            Layout.preferredHeight: 1
                        }
                        PlainTextField {
                            id: input
                            objectName: "dialField"
                            text: root.field.shown
                            maximumCharacters: 100
                            saysCut: false
                            placeholderText: "Name, number or extension"
                            placeholderFont: TypeScale.system(18)
                            font: TypeScale.monospacedDigits(TypeScale.system(22, Font.Medium))
                            horizontalAlignment: TextInput.AlignHCenter
                            Accessible.name: "Name, number or extension"
                            onTextEdited: root.field.shown = text
                            onAccepted: root.field.placeCall()
                            Keys.onUpPressed: root.field.moveUp()
                            Keys.onDownPressed: root.field.moveDown()
                            Keys.onEscapePressed: event => event.accepted = root.field.clearOnEscape()
                        }
                        KitButton {
                            objectName: "dialBackspace"
                            implicitWidth: 30
                            implicitHeight: 30
                            padding: 0
                            radius: 15
                            tint: Theme.inkFaint
                            opacity: root.field.text === "" ? 0 : 1
                            enabled: root.field.text !== ""
                            focusPolicy: Qt.NoFocus
                            Accessible.name: "Delete last character"
                            ToolTip.text: "Delete last character"
                            ToolTip.visible: hovered
                            ToolTip.delay: 700
                            onClicked: root.field.deleteLast()
                            contentItem: Symbol {
                                name: "delete.left"
                                size: 17
                                color: Theme.inkFaint
                            }
                        }
                    }

                    // The hint lines keep their height whether or not they show, except in a short
                    // pane, where they take room only while they show.
                    ColumnLayout {
                        readonly property bool showing: root.field.hintMain !== "" || root.field.aside !== ""
                            || root.cutNote !== ""
                        visible: showing || root.keepsRoom
                        spacing: 2
                        Layout.topMargin: root.keepsRoom ? 8 : 4
                        Layout.preferredHeight: root.keepsRoom ? 40 : implicitHeight
                        Layout.alignment: Qt.AlignHCenter

                        // What the last edit cut off takes the hint's place until the next edit.
                        Text {
                            objectName: "dialCut"
                            visible: root.cutNote !== ""
                            text: root.cutNote
                            font: TypeScale.weighted(TypeScale.bodyFont, Font.Medium)
                            color: Theme.amber
                            textFormat: Text.PlainText
                            maximumLineCount: 1
                            Layout.alignment: Qt.AlignHCenter
                        }
                        Row {
                            objectName: "dialHint"
                            visible: root.cutNote === ""
                            spacing: 6
                            Layout.alignment: Qt.AlignHCenter

                            Text {
                                text: root.field.hintMain
                                font: TypeScale.weighted(TypeScale.bodyFont, Font.Medium)
                                color: root.field.danger ? Theme.red : Theme.ink
                                textFormat: Text.PlainText
                                maximumLineCount: 1
                            }
                            Text {
                                visible: root.field.hintRest !== ""
                                text: "· " + root.field.hintRest
                                font: TypeScale.bodyFont
                                color: Theme.inkSoft
                                textFormat: Text.PlainText
                                maximumLineCount: 1
                            }
                            Text {
                                visible: root.field.hintNote !== ""
                                text: "· " + root.field.hintNote
                                font: TypeScale.bodyFont
                                color: Theme.amber
                                textFormat: Text.PlainText
                                maximumLineCount: 1
                            }
                        }
                        Text {
                            objectName: "dialAside"
                            visible: root.field.aside !== ""
                            text: "then dial " + root.field.aside
                            font: TypeScale.captionFont
                            color: Theme.inkSoft
                            textFormat: Text.PlainText
                            Layout.alignment: Qt.AlignHCenter
                        }
                    }

                    // The best match over the dial keypad; a key adds its character to the field.
                    KeypadSlot {
                        slot: root.field.slot
                        keepsHeight: root.keepsRoom
                        Layout.fillWidth: true
                        Layout.topMargin: !root.keepsRoom && root.field.slot.hasMatch ? 4 : 0
                    }
                    DialKeypad {
                        id: keypad
                        keySize: root.compact ? 46 : 64
                        Layout.alignment: Qt.AlignHCenter
                        onKey: text => root.field.pressKey(text)
                    }

                    PillButton {
                        id: callButton
                        objectName: "placeCall"
                        text: root.field.callLabel
                        symbol: "phone.fill"
                        kind: PillButtonStyle.Positive
                        enabled: root.field.canCall
                        Layout.topMargin: 8
                        Layout.minimumWidth: 208
                        Layout.minimumHeight: 44
                        Layout.alignment: Qt.AlignHCenter
                        onClicked: root.field.placeCall()
                    }
                    Text {
                        id: notice
                        objectName: root.field.notice !== "" ? "dialerNotice" : ""
                        text: root.field.notice !== "" ? root.field.notice : " "
                        font: TypeScale.detailFont
                        color: Theme.inkSoft
                        textFormat: Text.PlainText
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        horizontalAlignment: Text.AlignHCenter
                        Accessible.ignored: root.field.notice === ""
                        Layout.topMargin: 12
                        Layout.fillWidth: true
                    }
                }

                Item {
                    Layout.minimumHeight: root.compact ? 8 : 20
                    Layout.fillHeight: true
                }
                Text {
                    id: footer
                    objectName: "dialerFooter"
                    visible: root.field.footer !== ""
                    text: root.field.footer
                    font: TypeScale.captionFont
                    color: root.field.danger ? Theme.red : Theme.inkSoft
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    Layout.fillWidth: true
                    Layout.leftMargin: 28
                    Layout.rightMargin: 28
                    Layout.bottomMargin: 14
                }
            }
        }
    }
}
