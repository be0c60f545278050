import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Ostrane.Ui

// The account popover of the rail's avatar: the user's name and company, and "Sign out", which
// Tab reaches while the popover is open.
FocusScope {
    id: root

    required property string displayName
    required property string companyName

    signal signOut()

    objectName: "accountPopover"
    implicitWidth: 240
    implicitHeight: column.implicitHeight + 32

    ColumnLayout {
        id: column
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 12

        RowLayout {
            spacing: 10
            Avatar {
                name: root.displayName
                size: 36
            }
            ColumnLayout {
                spacing: 2
                Layout.fillWidth: true
                Text {
                    objectName: "accountName"
                    text: root.displayName
                    font: TypeScale.headlineFont
                    color: Theme.ink
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
                Text {
                    objectName: "accountCompany"
                    text: root.companyName
                    font: TypeScale.detailFont
                    color: Theme.inkSoft
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
            }
        }
        Rectangle {
            color: Theme.border
            implicitHeight: 1
            Layout.fillWidth: true
        }
        T.AbstractButton {
            id: signOutButton
            objectName: "signOut"
            hoverEnabled: true
            Accessible.name: "Sign out"
            Layout.fillWidth: true
            implicitHeight: row.implicitHeight
            focusPolicy: Qt.TabFocus
            onClicked: root.signOut()

            FocusRing {
                anchors.fill: parent
                controlRadius: 4
                shown: signOutButton.visualFocus
            }

            contentItem: RowLayout {
                id: row
                spacing: 8
                Symbol {
                    name: "rectangle.portrait.and.arrow.right"
                    size: 14
                }
                Text {
                    text: "Sign out"
                    font: TypeScale.controlFont
                    color: Theme.ink
                    opacity: signOutButton.pressed ? 0.6 : 1
                    Layout.fillWidth: true
                }
            }
        }
    }
}
