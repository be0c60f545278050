import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ostrane.Ui

// The frame of a sheet: title with a close button (also Escape), content, and footer buttons
// at the trailing edge; the content scrolls when the window is shorter than the sheet. Set
// `width` as the sheet asks; handle `close`.
ContinuousRectangle {
    id: root

    property string title
    default property alias content: contentColumn.data
    property alias footer: footerRow.data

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
        Flickable {
            id: scroller
            objectName: "modalContent"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: contentColumn.implicitHeight
            Layout.minimumHeight: Math.min(contentColumn.implicitHeight, 80)
            contentWidth: width
            contentHeight: contentColumn.implicitHeight
            clip: interactive
            interactive: contentHeight > height + 1
            boundsBehavior: Flickable.StopAtBounds
            // Grown tall enough again (a larger window): the content shows from its top.
            onInteractiveChanged: if (!scroller.interactive) scroller.contentY = 0

            // The control the keyboard moves to scrolls into view, its focus ring included.
            readonly property Item keyboardItem: Window.activeFocusItem
            onKeyboardItemChanged: scroller.reveal(scroller.keyboardItem)

            function reveal(item: Item) {
                let inside = false;
                for (let up = item; up && !inside; up = up.parent)
                    inside = up === contentColumn;
                if (!inside || !scroller.interactive)
                    return;
                const area = item.mapToItem(contentColumn, 0, 0, item.width, item.height);
                const margin = 8;
                if (area.y - margin < scroller.contentY)
                    scroller.contentY = Math.max(0, area.y - margin);
                else if (area.y + area.height + margin > scroller.contentY + scroller.height)
                    scroller.contentY = Math.min(scroller.contentHeight - scroller.height,
                                                 area.y + area.height + margin - scroller.height);
            }
            ScrollBar.vertical: ScrollBar {
                policy: scroller.interactive ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff
            }

            ColumnLayout {
                id: contentColumn
                width: scroller.width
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
