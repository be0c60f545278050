pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Phone

// The offers past the cards: a card that says how many more ring ("+N more") and opens on a
// list of them, each with its caller and Decline and Answer ("Hold & answer" while a call is in
// progress). The list builds rows only for what it shows, however many offers wait. Its empty
// areas move the floating call card that shows it (CardDragArea).
Item {
    id: root

    required property IncomingOffersState offers
    property bool open: false
    // The most the open list may take.
    property real listRoom: 260

    objectName: "moreOffersCard"
    visible: offers.moreCount > 0
    onVisibleChanged: if (!visible)
        open = false
    implicitWidth: 440
    implicitHeight: visible ? layout.implicitHeight + 24 : 0

    FloatingSurface {
        anchors.fill: parent
        radius: 16
    }
    CardDragArea {
        anchors.fill: parent
    }

    ColumnLayout {
        id: layout
        x: 16
        y: 12
        width: parent.width - 32
        spacing: 8

        PillButton {
            objectName: "moreOffers"
            text: "+" + root.offers.moreCount + " more"
            kind: PillButtonStyle.Secondary
            compact: true
            onClicked: root.open = !root.open
        }

        ListView {
            objectName: "moreOffersList"
            visible: root.open
            clip: true
            spacing: 6
            model: root.offers.more
            implicitHeight: Math.min(contentHeight, root.listRoom)
            Layout.fillWidth: true
            boundsBehavior: Flickable.StopAtBounds

            delegate: RowLayout {
                id: row

                required property string offerId
                required property string title
                required property string detail
                required property bool ringing
                required property bool canDecline
                required property bool canAnswer
                required property bool waiting
                required property string answerLabel

                objectName: "moreOffer"
                width: ListView.view.width
                spacing: 8

                ColumnLayout {
                    spacing: 0
                    Layout.fillWidth: true

                    Text {
                        objectName: "moreOfferCaller"
                        text: row.title
                        font: TypeScale.weighted(TypeScale.controlFont, Font.DemiBold)
                        color: row.ringing ? Theme.ink : Theme.inkSoft
                        textFormat: Text.PlainText
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                    Text {
                        visible: text !== ""
                        text: row.detail
                        font: TypeScale.monospacedDigits(TypeScale.detailFont)
                        color: Theme.inkSoft
                        textFormat: Text.PlainText
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                }
                PillButton {
                    objectName: "decline"
                    visible: row.ringing
                    text: "Decline"
                    kind: PillButtonStyle.DangerSoft
                    compact: true
                    enabled: row.canDecline
                    onClicked: root.offers.decline(row.offerId)
                }
                PillButton {
                    objectName: "answer"
                    visible: row.ringing
                    text: row.answerLabel
                    symbol: "phone.fill"
                    kind: PillButtonStyle.Positive
                    compact: true
                    enabled: row.canAnswer
                    onClicked: row.waiting ? root.offers.holdAndAnswer(row.offerId) : root.offers.answer(row.offerId)
                }
            }
        }
    }
}
