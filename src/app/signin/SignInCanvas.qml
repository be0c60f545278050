import QtQuick
import QtQuick.Controls
import Ostrane.Ui

// The page behind the sign-in screens: the window background and a vertical scroll area whose
// content is padded by 32 points and centred across the full width.
Item {
    id: root

    default property alias content: column.data

    FrameBackground {
        anchors.fill: parent
    }

    Flickable {
        id: scroll
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, column.implicitHeight + 64)
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {
            policy: ScrollBar.AsNeeded
        }

        Column {
            id: column
            x: Math.max(32, (scroll.width - width) / 2)
            y: Math.max(32, (scroll.contentHeight - implicitHeight) / 2)
            spacing: 24
        }
    }
}
