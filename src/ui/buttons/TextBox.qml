import QtQuick
import QtQuick.Controls as Controls
import Ostrane.Ui

// A multi-line text box on a rounded fill, with its placeholder behind the text while empty.
// Return breaks the line; Ctrl+Return asks to send. It holds at most `maximumCharacters`
// characters (a long text's unless the screen gives its own) and says so when a paste is cut, on
// a line inside the box under the text: the box grows by that line until the next edit, so the
// note covers neither the text nor what is under the box.
ContinuousRectangle {
    id: box

    property alias text: area.text
    property string placeholder
    property string identifier
    property string label
    property real minimumHeight: 56
    property real maximumHeight: 140
    property alias maximumCharacters: limit.maximum
    readonly property alias editor: area

    signal sendAsked()
    signal edited(string text)

    radius: 12
    implicitHeight: Math.max(minimumHeight, Math.min(maximumHeight, area.implicitHeight)) + 20
        + (note.visible ? note.implicitHeight + 4 : 0)

    FieldLimit {
        id: limit
        field: area
        maximum: limit.longText
    }
    FocusRing {
        anchors.fill: parent
        controlRadius: box.radius
        shown: area.activeFocus
    }
    FieldNote {
        id: note
        visible: limit.cut
        text: limit.note
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 15
        anchors.rightMargin: 10
        anchors.bottomMargin: 8
    }
    Controls.ScrollView {
        anchors.fill: parent
        anchors.margins: 10
        anchors.bottomMargin: note.visible ? 10 + note.implicitHeight + 4 : 10
        Controls.TextArea {
            id: area
            objectName: box.identifier
            Accessible.name: box.label
            background: null
            padding: 0
            leftPadding: 5
            topPadding: 2
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.PlainText
            font: TypeScale.bodyFont
            color: Theme.ink
            selectByMouse: true
            placeholderText: box.placeholder
            placeholderTextColor: Theme.secondary
            Accessible.description: limit.cut ? limit.note : ""
            onTextChanged: box.edited(area.text)
            // Tab goes on to the next control, as in a form; it writes no tab character.
            Keys.onTabPressed: event => {
                event.accepted = true
                area.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
            }
            Keys.onBacktabPressed: event => {
                event.accepted = true
                area.nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)
            }
            Keys.onPressed: event => {
                if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter) && (event.modifiers & Qt.ControlModifier)) {
                    event.accepted = true
                    box.sendAsked()
                }
            }
        }
    }
}
