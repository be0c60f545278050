pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Phone

// Who is on the call: the shared contact whose number it is, with "Open" and its numbers (the
// one on the call marked), or the caller's name and "Not in your contacts". Its rules run edge to
// edge and it pads its rows itself; `padded` false leaves the rows' content at the edges, as the
// narrow screen's panes show theirs.
ColumnLayout {
    id: root

    required property CallSideState side
    property bool padded: true
    readonly property int inset: padded ? 16 : 0

    objectName: "callerContact"
    spacing: 0

    RowLayout {
        spacing: 10
        Layout.fillWidth: true
        Layout.leftMargin: root.inset
        Layout.rightMargin: root.inset
        Layout.topMargin: root.padded ? 14 : 0
        Layout.bottomMargin: 14

        Avatar {
            objectName: "contactAvatar"
            name: root.side.name
            size: 32
            Layout.preferredWidth: 32
            Layout.preferredHeight: 32
        }
        ColumnLayout {
            spacing: 1
            Layout.fillWidth: true
            Text {
                objectName: "contactName"
                text: root.side.name
                font: TypeScale.system(13.5, Font.DemiBold)
                color: Theme.ink
                textFormat: Text.PlainText
                maximumLineCount: 1
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Text {
                objectName: "contactSubtitle"
                text: root.side.subtitle
                font: TypeScale.system(12.5)
                color: Theme.inkSecondary
                textFormat: Text.PlainText
                maximumLineCount: 1
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
        }
        LinkButton {
            objectName: "openContact"
            visible: root.side.matched
            text: "Open"
            pointSize: 13
            onClicked: root.side.openContact()
        }
    }
    Repeater {
        model: root.side.matched ? root.side.numbers : null
        delegate: Item {
            id: number
            required property string numberId
            required property string label
            required property string number
            required property bool onThisCall

            objectName: "contactNumber-" + numberId
            implicitHeight: numberRow.implicitHeight + 16
            Layout.fillWidth: true

            Rectangle {
                width: parent.width
                height: 1
                color: Theme.line
            }
            RowLayout {
                id: numberRow
                anchors.fill: parent
                anchors.leftMargin: root.inset
                anchors.rightMargin: root.inset
                anchors.topMargin: 8
                anchors.bottomMargin: 8
                ColumnLayout {
                    spacing: 1
                    Layout.fillWidth: true
                    Text {
                        text: number.label
                        font: TypeScale.system(11.5)
                        color: Theme.inkSecondary
                        textFormat: Text.PlainText
                    }
                    Text {
                        text: number.number
                        font: TypeScale.monospacedDigits(TypeScale.system(13.5))
                        color: Theme.ink
                        textFormat: Text.PlainText
                    }
                }
                Row {
                    objectName: "onThisCall"
                    visible: number.onThisCall
                    spacing: 4
                    Symbol {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "phone.fill"
                        size: 11
                        color: Theme.green
                    }
                    Text {
                        text: "On this call"
                        font: TypeScale.system(11.5)
                        color: Theme.green
                        textFormat: Text.PlainText
                    }
                }
            }
        }
    }
}
