import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ostrane.Ui

// The frame of a sheet: title with a close button (also Escape), content, and footer buttons
// at the trailing edge; the content scrolls when the window is shorter than the sheet, or when
// it is taller than `maximumContentHeight`. Set `width` as the sheet asks; handle `close`.
ContinuousRectangle {
    id: root

    property string title
    default property alias content: contentColumn.data
    property alias footer: footerRow.data
    property real maximumContentHeight: Infinity

    signal close()

    implicitWidth: 480
    implicitHeight: layout.implicitHeight + 48
    color: Theme.page
    radius: 12
    borderColor: Theme.border

    // Only a frame on screen listens: a hidden one (the question of a closed popup) would make
    // Escape ambiguous, and then no frame would close.
    Shortcut {
        sequence: "Escape"
        enabled: root.visible
        onActivated: root.close()
    }

    ColumnLayout {
        id: layout
        anchors.fill: parent
        anchors.margins: 24
        spacing: 20

        RowLayout {
            Layout.fillWidth: true
            Text {
                text: root.title
                font: TypeScale.tracked(TypeScale.pageTitleFont, -0.4)
                color: Theme.ink
                textFormat: Text.PlainText
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            RoundIconButton {
                objectName: "closeModal"
                symbol: "xmark"
                title: "Close"
                size: 28
                kind: PillButtonStyle.Secondary
                onClicked: root.close()
            }
        }
        // The content scrolls when the window is too short for the whole sheet; title and
        // footer stay in view.
        KeyboardFlickable {
            id: scroller
            objectName: "modalContent"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: contentColumn.implicitHeight
            Layout.maximumHeight: root.maximumContentHeight
            Layout.minimumHeight: Math.min(contentColumn.implicitHeight, 80)
            contentHeight: contentColumn.implicitHeight

            ColumnLayout {
                id: contentColumn
                // Clear of the scroll bar while the content scrolls.
                width: scroller.width - scroller.barRoom
                spacing: 12
            }
        }
        RowLayout {
            spacing: 8
            Layout.fillWidth: true
            Item {
                Layout.fillWidth: true
            }
            Row {
                id: footerRow
                spacing: 8
            }
        }
    }
}
