import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Calls

// One caller waiting for a call back: who and since when, "Mark handled" and "Call back".
Rectangle {
    id: strip

    required property CallsScreenState screen
    required property int index
    required property string number
    required property string label
    required property string missed
    required property string callBackTitle

    objectName: "waitingCaller"
    height: 44
    color: Theme.amberWash
    Accessible.role: Accessible.Grouping
    Accessible.name: strip.label + " is waiting for a call back."

    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: menu.popup()
    }

    RowLayout {
        anchors { fill: parent; leftMargin: 24; rightMargin: 14 }
        spacing: 10
        Symbol {
            name: "clock"
            size: 12.5
            color: Theme.amber
            Accessible.ignored: true
        }
        Text {
            text: strip.label + " is waiting for a call back."
            font: TypeScale.system(13, Font.DemiBold)
            color: Theme.ink
            textFormat: Text.PlainText
        }
        Text {
            visible: text !== ""
            text: strip.missed
            font: TypeScale.system(13)
            color: Theme.inkSoft
            textFormat: Text.PlainText
            elide: Text.ElideRight
            Layout.maximumWidth: implicitWidth
            Layout.fillWidth: true
        }
        Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
        Text {
            objectName: "markHandled"
            text: "Mark handled"
            font: TypeScale.system(13)
            color: Theme.inkSoft
            textFormat: Text.PlainText
            Accessible.role: Accessible.Button
            Accessible.name: text
            TapHandler { onTapped: strip.screen.waiting.markHandled(strip.index) }
            HoverHandler { cursorShape: Qt.PointingHandCursor }
        }
        PillButton {
            objectName: "stripCallBack"
            text: "Call back"
            symbol: "phone.fill"
            kind: PillButtonStyle.Positive
            compact: true
            Accessible.name: strip.callBackTitle
            onClicked: strip.screen.waiting.callBack(strip.index, strip.screen.coordinator)
        }
    }

    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 1
        color: Theme.current.color(Theme.Amber, 0.14)
    }

    Controls.Menu {
        id: menu
        Controls.MenuItem { text: "Mark as handled"; onTriggered: strip.screen.waiting.markHandled(strip.index) }
    }
}
