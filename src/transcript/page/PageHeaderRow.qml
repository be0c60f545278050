import QtQuick
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Transcript

// The page's header: back to Calls, the title with its subtitle, copy a link to the moment
// playing, call back, and the more-actions menu.
ColumnLayout {
    id: header

    required property TranscriptPageState page

    signal close()

    spacing: 6

    KitButton {
        objectName: "callPageBack"
        Accessible.name: "Back to Calls"
        implicitWidth: backRow.implicitWidth
        implicitHeight: backRow.implicitHeight
        onClicked: header.close()
        Row {
            id: backRow
            spacing: 3
            Symbol { name: "chevron.left"; size: 11; color: Theme.inkSoft; anchors.verticalCenter: parent.verticalCenter }
            Text { text: "Calls"; font: TypeScale.system(13); color: Theme.inkSoft }
        }
    }

    RowLayout {
        spacing: 8
        Layout.fillWidth: true

        ColumnLayout {
            spacing: 3
            Layout.fillWidth: true
            Text {
                objectName: "callPageTitle"
                text: header.page.title
                font: TypeScale.tracked(TypeScale.system(22, Font.DemiBold), -0.45)
                color: Theme.ink
                textFormat: Text.PlainText
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Text {
                text: header.page.subtitle
                font: TypeScale.monospacedDigits(TypeScale.system(13))
                color: Theme.inkSoft
                textFormat: Text.PlainText
                maximumLineCount: 2
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
        }

        PillButton {
            objectName: "copyMomentLink"
            symbol: "link"
            text: "Copy link at " + header.page.player.positionText
            onClicked: header.page.copyMomentLink()
        }

        PillButton {
            objectName: "callPageCallBack"
            visible: header.page.callBackNumber !== ""
            kind: PillButtonStyle.Positive
            symbol: "phone.fill"
            text: "Call back"
            onClicked: header.page.callBack()
        }

        ChoicePopUp {
            id: more
            objectName: "callPageMore"
            name: "More actions for this call"
            implicitWidth: 32
            implicitHeight: 32
            choices: [
                { value: "copyTranscript", title: "Copy transcript", disabled: !header.page.isDone },
                { value: "downloadTranscript", title: "Download transcript (.txt)", disabled: !header.page.isDone },
                { value: "downloadRecording", title: "Download recording", disabled: !header.page.hasRecording },
                { value: "deleteTranscript", title: "Delete transcript…", section: " ", disabled: !header.page.isDone }
            ]
            onChoose: value => header.page.perform(value)
            background: Rectangle {
                radius: 16
                color: Theme.cardFill
                border.color: Theme.hairline
            }
            contentItem: Symbol {
                name: "ellipsis"
                size: 14
                color: Theme.ink
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
        }
    }
}
