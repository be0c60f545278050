import QtQuick
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Foundation
import Ostrane.Phone

// The sheet that turns calling on for this computer: the line, the 911 acknowledgement, the
// two integrations, and "Turn on". Built anew for every presentation.
ModalFrame {
    id: root

    required property SetupSheetState sheet

    objectName: "setupSheet"
    title: "Calls from " + PlatformWords.thisComputer
    width: 560
    implicitWidth: 560

    Component.onCompleted: root.sheet.chooseInitialLine()

    Text {
        text: "Calls you make here go out from your extension with its caller ID, just as they do from your desk phone. Calls to you ring here too while the app is running, as well as on your other phones."
        font: TypeScale.system(12)
        color: Theme.inkSoft
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }

    ContinuousRectangle {
        radius: 10
        color: Theme.card
        borderColor: Theme.border
        implicitHeight: lineCard.implicitHeight
        Layout.fillWidth: true

        ColumnLayout {
            id: lineCard
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 0

            SettingRow {
                title: "Your line"
                line: root.sheet.lineLabel
                lineColor: Theme.inkSoft
                last: reasonRow.visible === false
                Layout.fillWidth: true

                PopUpButton {
                    objectName: "lineChoice"
                    visible: root.sheet.lineChoices.length > 0
                    name: "Line"
                    choices: root.sheet.lineChoices
                    selection: root.sheet.lineID
                    onChosen: value => root.sheet.lineID = value
                }
            }
            Text {
                id: reasonRow
                objectName: "lineBlocked"
                visible: text !== ""
                text: root.sheet.blockedReason
                font: TypeScale.system(12)
                color: Theme.amber
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                leftPadding: 16
                rightPadding: 16
                topPadding: 12
                bottomPadding: 12
                Layout.fillWidth: true
            }
        }
    }

    ColumnLayout {
        visible: root.sheet.shows911
        spacing: 10
        Layout.fillWidth: true

        ContinuousRectangle {
            radius: 12
            color: Theme.current.color(Theme.Amber, 0.12)
            implicitHeight: notice.implicitHeight + 28
            Layout.fillWidth: true

            ColumnLayout {
                id: notice
                x: 14
                y: 14
                width: parent.width - 28
                spacing: 4

                Text {
                    objectName: "heading911"
                    text: root.sheet.heading911
                    font: TypeScale.weighted(TypeScale.bodyFont, Font.Medium)
                    color: Theme.ink
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                Text {
                    objectName: "text911"
                    text: root.sheet.text911
                    font: TypeScale.system(12)
                    color: Theme.ink
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
            }
        }
        CheckToggle {
            objectName: "acknowledge911"
            text: root.sheet.acknowledgement911
            checked: root.sheet.understood
            onToggled: root.sheet.understood = checked
            Layout.fillWidth: true
        }
    }

    ContinuousRectangle {
        radius: 10
        color: Theme.card
        borderColor: Theme.border
        implicitHeight: optionsCard.implicitHeight
        Layout.fillWidth: true

        ColumnLayout {
            id: optionsCard
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 0

            SettingRow {
                title: "Open at login"
                line: "So calls reach " + PlatformWords.thisComputer + " whenever it's on."
                lineColor: Theme.inkSoft
                Layout.fillWidth: true

                SwitchToggle {
                    objectName: "openAtLogin"
                    text: "Open at login"
                    checked: root.sheet.openAtLogin
                    onToggled: root.sheet.openAtLogin = checked
                }
            }
            SettingRow {
                title: "Open phone links here"
                line: "tel: and callto: links from other apps."
                lineColor: Theme.inkSoft
                last: true
                Layout.fillWidth: true

                SwitchToggle {
                    objectName: "phoneLinks"
                    text: "Open phone links here"
                    checked: root.sheet.phoneLinks
                    onToggled: root.sheet.phoneLinks = checked
                }
            }
        }
    }

    Text {
        objectName: "permissionNote"
        text: root.sheet.permissionNote
        font: TypeScale.system(10.5)
        color: Theme.inkSoft
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
    Text {
        objectName: "setupError"
        visible: text !== ""
        text: root.sheet.error
        font: TypeScale.system(12)
        color: Theme.red
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }

    footer: [
        PillButton {
            objectName: "cancelSetup"
            text: "Cancel"
            enabled: !root.sheet.busy
            onClicked: root.close()
        },
        PillButton {
            objectName: "turnOnCalling"
            text: root.sheet.turnOnTitle
            kind: PillButtonStyle.Primary
            enabled: root.sheet.canTurnOn
            onClicked: root.sheet.turnOn()
        }
    ]
}
