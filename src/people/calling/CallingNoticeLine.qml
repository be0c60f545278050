import QtQuick
import Ostrane.Ui
import Ostrane.People

// The notice about another call under a Contacts pane's header; no room when there is none.
Text {
    required property PaneCalling calling

    objectName: "callingNotice"
    visible: text !== ""
    text: calling.notice
    font: TypeScale.bodyFont
    color: Theme.inkSoft
    wrapMode: Text.Wrap
    textFormat: Text.PlainText
}
