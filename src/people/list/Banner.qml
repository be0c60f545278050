import QtQuick
import QtQuick.Layouts
import Ostrane.Ui

// An amber notice with a symbol: why the contacts on hand may be out of date.
ContinuousRectangle {
    id: banner

    property string text
    property string symbol

    radius: 12
    color: Theme.current.color(Theme.Amber, 0.12)
    implicitHeight: line.implicitHeight + 24
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    RowLayout {
        id: line
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        anchors.topMargin: 12
        anchors.bottomMargin: 12
        spacing: 8
        Symbol {
            name: banner.symbol
            size: 13
            color: Theme.amber
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 1
        }
        Text {
            objectName: "bannerText"
            text: banner.text
            font: TypeScale.detailFont
            color: Theme.amber
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            Layout.fillWidth: true
        }
    }
}
