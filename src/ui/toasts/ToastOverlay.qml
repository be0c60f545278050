import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Ostrane.Ui

// Draws the current toast of `toasts` as a small card floating above the bottom edge of what
// it is laid over. Place it over the window content, filling it.
Item {
    id: root

    property MacToasts toasts

    // The last toast shown stays drawn while the card fades out.
    property string shownMessage
    property bool shownError
    property bool shownUndo

    readonly property bool showing: toasts !== null && toasts.showing

    function remember() {
        if (!toasts || !toasts.showing)
            return
        shownMessage = toasts.message
        shownError = toasts.isError
        shownUndo = toasts.hasUndo
    }

    Component.onCompleted: remember()
    Connections {
        target: root.toasts
        function onCurrentChanged() { root.remember() }
    }

    Item {
        id: card
        objectName: "toast"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24 - slide
        width: Math.min(layout.implicitWidth + layout.anchors.leftMargin + layout.anchors.rightMargin,
                        Math.max(0, root.width - 48))
        height: Math.max(40, layout.implicitHeight + 12)
        visible: opacity > 0
        opacity: root.showing ? 1 : 0
        property real slide: root.showing ? 0 : 16
        Accessible.role: Accessible.AlertMessage
        Accessible.name: root.shownMessage

        // With reduced motion the card comes and goes at once.
        Behavior on opacity {
            enabled: !card.Theme.reduceMotion
            NumberAnimation { duration: 180; easing.type: Easing.OutCubic }
        }
        Behavior on slide {
            enabled: !card.Theme.reduceMotion
            NumberAnimation { duration: 180; easing.type: Easing.OutCubic }
        }

        Repeater {
            model: 3
            Rectangle {
                required property int index
                anchors.fill: parent
                anchors.margins: -(index + 1) * 3
                anchors.topMargin: -(index + 1) * 3 + 8
                anchors.bottomMargin: -(index + 1) * 3 - 8
                radius: 12 + (index + 1) * 3
                color: "black"
                opacity: 0.25 / 6
            }
        }
        ContinuousRectangle {
            anchors.fill: parent
            radius: 12
            color: Theme.solid
        }

        RowLayout {
            id: layout
            anchors.fill: parent
            anchors.leftMargin: 14
            anchors.rightMargin: root.shownUndo ? 6 : 14
            spacing: 10

            Symbol {
                name: root.shownError ? "exclamationmark.circle" : "checkmark"
                size: 13
                color: root.shownError ? Theme.redWash : Theme.current.color(Theme.OnSolid, 0.8)
            }
            Text {
                text: root.shownMessage
                font: TypeScale.weighted(TypeScale.controlFont, Font.Normal)
                color: Theme.onSolid
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
                Layout.fillWidth: true
                Layout.maximumWidth: 420
            }
            // A plain button on its own fill: no wash and no shrink, only the label dims while pressed.
            T.Button {
                id: undo
                objectName: "toastUndo"
                visible: root.shownUndo
                text: "Undo"
                font: TypeScale.weighted(TypeScale.controlFont, Font.DemiBold)
                leftPadding: 10
                rightPadding: 10
                implicitWidth: implicitContentWidth + leftPadding + rightPadding
                implicitHeight: 28
                containmentMask: background
                onClicked: root.toasts.undoCurrent()
                background: ContinuousRectangle {
                    radius: 8
                    color: Theme.current.color(Theme.OnSolid, 0.14)
                }
                contentItem: Text {
                    text: undo.text
                    font: undo.font
                    color: Theme.onSolid
                    opacity: undo.pressed ? 0.6 : 1
                    textFormat: Text.PlainText
                    verticalAlignment: Text.AlignVCenter
                }
            }
        }
    }
}
