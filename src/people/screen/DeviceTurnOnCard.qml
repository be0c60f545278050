pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Foundation
import Ostrane.People

// The card in the Contacts list that offers the names from the address book while they are
// off; its Turn on goes through the explainer.
ContinuousRectangle {
    id: card

    required property DeviceContactsSettingsState deviceSettings
    // What turning them on brings.
    required property string line

    objectName: "deviceTurnOnCard"
    radius: 10
    color: Theme.card
    borderColor: Theme.border
    implicitHeight: turnOnColumn.implicitHeight + 24

    ColumnLayout {
        id: turnOnColumn
        anchors.fill: parent
        anchors.margins: 12
        spacing: 6
        Text {
            text: "Show names from " + PlatformWords.addressBook
            font: TypeScale.weighted(TypeScale.bodyFont, Font.Medium)
            color: Theme.ink
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Text {
            text: card.line
            font: TypeScale.detailFont
            color: Theme.inkSoft
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            Layout.fillWidth: true
        }
        PillButton {
            objectName: "deviceContactsTurnOn"
            text: "Turn on"
            compact: true
            onClicked: card.deviceSettings.toggle(true)
            Layout.topMargin: 2
        }
    }
}
