import QtQuick
import QtQuick.Controls
import Ostrane.Ui

// Presents a sheet while `presented` is set, built anew for every presentation (so its state
// starts afresh) and taken down when the flag clears. The sheet closes itself by clearing the
// flag; nothing outside it closes it unless the owner gives it a `closePolicy`.
Sheet {
    id: root

    property bool presented: false
    property Component sheet

    // The popup closed while still presented: the owner clears its flag.
    signal dismissed()

    visible: presented
    closePolicy: Popup.NoAutoClose
    background: null // the sheet draws its own frame
    onClosed: if (root.presented) root.dismissed()

    contentItem: BoundLoader {
        focus: true
        fill: true
        active: root.presented
        sourceComponent: root.sheet
    }
}
