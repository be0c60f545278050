pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Settings

// One settings group drawn from its rows: each row's title, line and trailing control, whose
// use goes to the page's state (a switch shows the stored value until the store changes).
SettingsGroup {
    id: root

    required property SettingRowsModel rows
    required property SettingsPageState page

    Repeater {
        model: root.rows

        SettingRow {
            id: row

            required title
            required line
            required last
            required property string rowId
            required property bool hasLine
            required property int controlKind
            required property string controlText
            required property string identifier
            required property string link
            required property bool on
            required property bool enabled
            required property var choices
            required property string selection

            objectName: row.identifier !== "" ? row.identifier + "Row" : ""
            lineColor: Theme.secondary
            Layout.fillWidth: true

            Text {
                visible: row.controlKind === SettingRowsModel.Text || row.controlKind === SettingRowsModel.Digits
                objectName: visible ? row.identifier : ""
                anchors.verticalCenter: parent.verticalCenter
                text: row.controlText
                font: row.controlKind === SettingRowsModel.Digits ? TypeScale.monospacedDigits(TypeScale.system(12.5, Font.Normal))
                                                               : TypeScale.system(12.5, Font.Normal)
                color: Theme.secondary
                textFormat: Text.PlainText
            }
            PillButton {
                visible: row.controlKind === SettingRowsModel.Button || row.controlKind === SettingRowsModel.PrimaryButton
                objectName: visible ? row.identifier : ""
                anchors.verticalCenter: parent.verticalCenter
                text: row.controlText
                kind: row.controlKind === SettingRowsModel.PrimaryButton ? PillButtonStyle.Primary : PillButtonStyle.Secondary
                compact: true
                enabled: row.enabled
                onClicked: root.page.activate(row.rowId, "")
            }
            PillButton {
                id: chooser
                visible: row.controlKind === SettingRowsModel.Chooser
                objectName: visible ? row.identifier : ""
                anchors.verticalCenter: parent.verticalCenter
                kind: PillButtonStyle.Secondary
                compact: true
                enabled: row.enabled
                Accessible.name: row.title + ", " + row.controlText
                onClicked: root.page.activate(row.rowId, "")
                contentItem: Row {
                    spacing: 8
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, 250)
                        text: row.controlText
                        font: chooser.font
                        color: chooser.labelColor
                        textFormat: Text.PlainText
                        elide: Text.ElideMiddle
                        maximumLineCount: 1
                    }
                    Symbol {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "chevron.up.chevron.down"
                        size: 9
                        color: Theme.secondary
                        Accessible.ignored: true
                    }
                }
            }
            SwitchToggle {
                id: toggle
                visible: row.controlKind === SettingRowsModel.Switch
                objectName: visible ? row.identifier : ""
                anchors.verticalCenter: parent.verticalCenter
                text: row.controlText
                checked: row.on
                enabled: row.enabled
                onToggled: {
                    root.page.activate(row.rowId, toggle.checked ? "true" : "false");
                    // The switch shows what the store holds: the answer moves it.
                    toggle.checked = Qt.binding(() => row.on);
                }
            }
            PopUpButton {
                visible: row.controlKind === SettingRowsModel.PopUp
                objectName: visible ? row.identifier : ""
                anchors.verticalCenter: parent.verticalCenter
                name: row.controlText
                choices: row.choices
                selection: row.selection
                enabled: row.enabled
                onChosen: value => root.page.activate(row.rowId, value)
            }
            Text {
                visible: row.controlKind === SettingRowsModel.Link
                anchors.verticalCenter: parent.verticalCenter
                text: row.controlText
                font: TypeScale.system(12.5, Font.Normal)
                color: Theme.accent
                textFormat: Text.PlainText
                Accessible.role: Accessible.Link
                Accessible.name: text
                TapHandler {
                    onTapped: Qt.openUrlExternally(row.link)
                }
                HoverHandler {
                    cursorShape: Qt.PointingHandCursor
                }
            }
        }
    }
}
