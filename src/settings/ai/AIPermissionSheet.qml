pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Foundation
import Ostrane.Settings

// The AI consent sheet: the disclosures of one question with Accept and Decline, or, for a
// person who may not allow them, whom to ask and OK.
Rectangle {
    id: root

    required property AIPermissionSheetState sheet

    objectName: "aiPermissionSheet"
    width: 520
    implicitWidth: 520
    implicitHeight: Math.min(layout.implicitHeight + 48, 560)
    color: Theme.panel
    radius: 12
    border.color: Theme.line
    focus: true

    Keys.onEscapePressed: if (root.sheet.canAllow && !root.sheet.saving) root.sheet.decline()
    Keys.onReturnPressed: root.defaultAction()
    Keys.onEnterPressed: root.defaultAction()

    function defaultAction() {
        if (!root.sheet.canAllow)
            root.sheet.decline()
        else if (root.sheet.acceptEnabled)
            root.sheet.allow()
    }

    ColumnLayout {
        id: layout
        anchors.fill: parent
        anchors.margins: 24
        spacing: 12

        Text {
            objectName: "aiPermissionTitle"
            text: root.sheet.title
            font: TypeScale.system(15, Font.DemiBold)
            color: Theme.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }

        ScrollView {
            id: scroll
            clip: true
            contentWidth: availableWidth
            ScrollBar.vertical.policy: ScrollBar.AlwaysOn
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: disclosures.implicitHeight

            ColumnLayout {
                id: disclosures
                width: scroll.availableWidth
                spacing: 10

                Repeater {
                    model: root.sheet.canAllow ? root.sheet.sections : []

                    ColumnLayout {
                        id: section
                        required property var modelData
                        spacing: 10
                        Layout.fillWidth: true

                        Text {
                            visible: text !== ""
                            text: section.modelData.headline
                            font: TypeScale.bodyStrongFont
                            color: Theme.text
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            topPadding: 6
                            Layout.fillWidth: true
                        }
                        Repeater {
                            model: section.modelData.paragraphs

                            Text {
                                required property string modelData
                                text: modelData
                                font: TypeScale.bodyFont
                                color: Theme.text
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                Layout.fillWidth: true
                            }
                        }
                    }
                }

                CheckBox {
                    id: affirmation
                    objectName: "aiPermissionAffirmation"
                    visible: root.sheet.canAllow && root.sheet.affirmationText !== ""
                    enabled: !root.sheet.saving
                    checked: root.sheet.affirmed
                    onToggled: root.sheet.affirmed = checked
                    topPadding: 6
                    Layout.fillWidth: true
                    // Drawn with a symbol: the style's check mark is a picture.
                    indicator: Rectangle {
                        x: affirmation.leftPadding
                        y: affirmation.topPadding + (affirmation.availableHeight - height) / 2
                        implicitWidth: 16
                        implicitHeight: 16
                        radius: 4
                        color: affirmation.checked ? Theme.solid : Theme.panel
                        border.color: affirmation.checked ? Theme.solid : Theme.line

                        Symbol {
                            anchors.centerIn: parent
                            visible: affirmation.checked
                            name: "checkmark"
                            size: 12
                            color: Theme.onSolid
                        }
                    }
                    contentItem: Text {
                        leftPadding: affirmation.indicator.width + affirmation.spacing
                        text: root.sheet.affirmationText
                        font: TypeScale.bodyFont
                        color: Theme.text
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        verticalAlignment: Text.AlignVCenter
                    }
                }

                Text {
                    objectName: "aiPermissionNotEntitled"
                    visible: !root.sheet.canAllow
                    text: root.sheet.notEntitledText
                    font: TypeScale.bodyFont
                    color: Theme.text
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
            }
        }

        Text {
            objectName: "aiPermissionFailure"
            visible: text !== ""
            text: root.sheet.failure
            font: TypeScale.bodyFont
            color: Theme.danger
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }

        RowLayout {
            spacing: 8
            Layout.fillWidth: true

            Item {
                Layout.fillWidth: true
            }
            PillButton {
                objectName: "aiPermissionDecline"
                visible: root.sheet.canAllow
                text: root.sheet.declineTitle
                kind: PillButtonStyle.Secondary
                enabled: !root.sheet.saving
                onClicked: root.sheet.decline()
            }
            PillButton {
                objectName: "aiPermissionAccept"
                visible: root.sheet.canAllow
                text: root.sheet.acceptTitle
                kind: PillButtonStyle.Primary
                enabled: root.sheet.acceptEnabled
                onClicked: root.sheet.allow()
            }
            PillButton {
                objectName: "aiPermissionOK"
                visible: !root.sheet.canAllow
                text: "OK"
                kind: PillButtonStyle.Primary
                onClicked: root.sheet.decline()
            }
        }
    }
}
