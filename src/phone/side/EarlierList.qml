pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Phone

// The caller's latest calls and texts, newest first, each with its day.
ColumnLayout {
    id: root

    required property CallSideState side

    objectName: "earlierList"
    spacing: 4

    Repeater {
        model: root.side.earlier
        delegate: RowLayout {
            id: item
            required property string itemId
            required property string title
            required property string day

            objectName: "earlier-" + itemId
            spacing: 8
            Layout.fillWidth: true
            Layout.topMargin: 5
            Layout.bottomMargin: 5
            Text {
                text: item.title
                font: TypeScale.system(13)
                color: Theme.ink
                textFormat: Text.PlainText
                maximumLineCount: 1
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Text {
                text: item.day
                font: TypeScale.monospacedDigits(TypeScale.system(12.5))
                color: Theme.inkSecondary
                textFormat: Text.PlainText
            }
        }
    }
}
