pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Settings

// The index of the settings page: heading, search, the entries under their headings, and the
// signed-in user at the foot. Choosing an entry (or Return on a search) asks to go there.
Rectangle {
    id: root

    required property SettingsPageState page

    signal go(string title)

    objectName: "settingsIndex"
    color: Theme.sidebar

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        anchors.topMargin: 18
        anchors.bottomMargin: 14
        spacing: 1

        Text {
            text: "Settings"
            font: TypeScale.tracked(TypeScale.system(22, Font.DemiBold), -0.45)
            color: Theme.text
            textFormat: Text.PlainText
            leftPadding: 10
            rightPadding: 10
            bottomPadding: 10
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        InputCapsule {
            symbol: "magnifyingglass"
            implicitHeight: 32
            Layout.fillWidth: true
            Layout.leftMargin: 2
            Layout.rightMargin: 2
            Layout.bottomMargin: 4

            PlainTextField {
                objectName: "settingsSearch"
                placeholderText: "Search settings"
                maximumCharacters: 100
                text: root.page.query
                Accessible.name: "Search settings"
                onTextEdited: root.page.query = text
                onAccepted: {
                    const title = root.page.submitSearch();
                    if (title !== "")
                        root.go(title);
                }
            }
        }
        Repeater {
            model: root.page.index

            ColumnLayout {
                id: entry

                required property string title
                required property string symbol
                required property string label
                required property bool showsLabel

                spacing: 0
                Layout.fillWidth: true

                Text {
                    visible: entry.showsLabel
                    text: entry.label
                    font: TypeScale.system(12, Font.DemiBold)
                    color: Theme.tertiary
                    textFormat: Text.PlainText
                    leftPadding: 10
                    rightPadding: 10
                    topPadding: 12
                    bottomPadding: 3
                }
                KitButton {
                    id: button
                    objectName: "index-" + entry.title
                    readonly property bool chosen: root.page.chosen === entry.title
                    fill: chosen ? Theme.selection : "transparent"
                    radius: 8
                    implicitHeight: 32
                    leftPadding: 10
                    rightPadding: 10
                    Layout.fillWidth: true
                    Accessible.name: entry.title
                    onClicked: {
                        root.page.chosen = entry.title;
                        root.go(entry.title);
                    }
                    contentItem: Row {
                        spacing: 8
                        Symbol {
                            anchors.verticalCenter: parent.verticalCenter
                            name: entry.symbol
                            size: 14
                            color: Theme.text
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: entry.title
                            font: TypeScale.system(13.5, button.chosen ? Font.DemiBold : Font.Normal)
                            color: Theme.text
                            textFormat: Text.PlainText
                        }
                    }
                }
            }
        }
        Text {
            objectName: "settingsNoMatch"
            visible: root.page.index.count === 0
            text: root.page.noMatchText
            font: TypeScale.system(12.5, Font.Normal)
            color: Theme.secondary
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            leftPadding: 10
            rightPadding: 10
            topPadding: 10
            Layout.fillWidth: true
        }
        Item {
            Layout.fillHeight: true
            Layout.minimumHeight: 12
        }
        Item {
            objectName: "settingsUser"
            visible: root.page.hasUser
            implicitHeight: foot.implicitHeight + 10
            Layout.fillWidth: true

            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                height: 1
                color: Theme.line
            }
            RowLayout {
                id: foot
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.leftMargin: 8
                anchors.rightMargin: 8
                spacing: 10

                Avatar {
                    name: root.page.userName
                    size: 32
                }
                ColumnLayout {
                    spacing: 1
                    Layout.fillWidth: true
                    Text {
                        text: root.page.userName
                        font: TypeScale.system(13.5, Font.DemiBold)
                        color: Theme.text
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        Layout.fillWidth: true
                    }
                    Text {
                        text: root.page.companyName
                        font: TypeScale.system(12.5, Font.Normal)
                        color: Theme.secondary
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        Layout.fillWidth: true
                    }
                }
            }
        }
    }

    Rectangle {
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        width: 1
        color: Theme.line
    }
}
