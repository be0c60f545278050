import QtQuick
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
        // Who and since when: on one line while both fit, else "Missed …" under the name, so
        // neither is cut short in a narrow list; a name too long even for that is elided.
        Item {
            id: words

            readonly property real gap: 10
            // Text widths are fractional and layouts round sizes down: whole pixels, rounded up, so
            // a text given the room it asked for is not cut by a fraction of a letter.
            readonly property real whoWidth: Math.ceil(who.implicitWidth)
            readonly property real whenWidth: Math.ceil(when.implicitWidth)
            readonly property bool stacked: when.text !== "" && whoWidth + gap + whenWidth > width

            objectName: "waitingWords"
            implicitWidth: whoWidth + (when.text !== "" ? gap + whenWidth : 0)
            implicitHeight: stacked ? who.implicitHeight + when.implicitHeight : who.implicitHeight
            Layout.fillWidth: true
            Layout.maximumWidth: implicitWidth

            Text {
                id: who
                objectName: "waitingLabel"
                width: Math.min(words.whoWidth, words.width)
                y: words.stacked ? 0 : (words.height - height) / 2
                text: strip.label + " is waiting for a call back."
                font: TypeScale.system(13, Font.DemiBold)
                color: Theme.ink
                textFormat: Text.PlainText
                elide: Text.ElideRight
            }
            Text {
                id: when
                objectName: "waitingMissed"
                visible: text !== ""
                x: words.stacked ? 0 : who.width + words.gap
                y: words.stacked ? who.height : (words.height - height) / 2
                width: Math.min(words.whenWidth, words.width - x)
                text: strip.missed
                font: TypeScale.system(13)
                color: Theme.inkSoft
                textFormat: Text.PlainText
                elide: Text.ElideRight
            }
        }
        Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
        LinkButton {
            objectName: "markHandled"
            text: "Mark handled"
            pointSize: 13
            textColor: Theme.inkSoft
            tint: Theme.inkSoft
            Accessible.role: Accessible.Button
            Layout.minimumWidth: Math.ceil(implicitWidth)
            onClicked: strip.screen.waiting.markHandled(strip.index)
        }
        PillButton {
            objectName: "stripCallBack"
            text: "Call back"
            symbol: "phone.fill"
            kind: PillButtonStyle.Positive
            compact: true
            Accessible.name: strip.callBackTitle
            Layout.minimumWidth: Math.ceil(implicitWidth)
            onClicked: strip.screen.waiting.callBack(strip.index, strip.screen.coordinator)
        }
    }

    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 1
        color: Theme.current.color(Theme.Amber, 0.14)
    }

    KitMenu {
        id: menu
        KitMenuItem { text: "Mark as handled"; onTriggered: strip.screen.waiting.markHandled(strip.index) }
    }
}
