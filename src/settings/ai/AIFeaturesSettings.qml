pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Foundation
import Ostrane.Settings

// The AI features group of the settings window.
SettingsGroup {
    id: root

    required property QuorvelSession session
    required property MacToasts toasts
    // The question being asked: title, body, decline, accept (no keys while none is asked).
    readonly property var asking: features.asking

    objectName: "aiFeatures"
    title: "AI features"

    onVisibleChanged: if (visible) features.reload()
    Component.onCompleted: if (visible) features.reload()

    AIFeaturesSettingsState {
        id: features
        session: root.session
        onToast: (message, isError) => root.toasts.show(message, isError)
    }

    Repeater {
        model: features.content === AIFeaturesSettingsState.Rows ? features.rows : []

        SettingRow {
            id: row
            required property var modelData
            objectName: "aiFeature_" + modelData.scope
            title: modelData.name
            line: modelData.line
            lineColor: Theme.secondary
            last: modelData.last
            Layout.fillWidth: true

            Repeater {
                model: row.modelData.controls

                PillButton {
                    required property var modelData
                    text: modelData.title
                    kind: PillButtonStyle.Secondary
                    compact: true
                    onClicked: features.activate(row.modelData.scope, modelData.action)
                }
            }
        }
    }

    SettingRow {
        objectName: "aiFeaturesLoading"
        visible: features.content === AIFeaturesSettingsState.Loading
        title: "AI features"
        line: "Loading…"
        lineColor: Theme.secondary
        last: true
        Layout.fillWidth: true
    }

    SettingRow {
        objectName: "aiFeaturesFailure"
        visible: features.content === AIFeaturesSettingsState.Failed
        title: "AI features couldn’t be loaded"
        line: features.failure
        lineColor: Theme.secondary
        last: true
        Layout.fillWidth: true

        PillButton {
            objectName: "aiFeaturesRetry"
            text: "Try again"
            kind: PillButtonStyle.Secondary
            compact: true
            onClicked: features.reload()
        }
    }

    Sheet {
        objectName: "aiFeaturesQuestion"
        visible: root.asking.title !== undefined
        closePolicy: Popup.CloseOnEscape
        onClosed: features.dismissAsking()
        padding: 20
        background: Rectangle {
            color: Theme.panel
            radius: 10
            border.color: Theme.line
        }

        contentItem: ColumnLayout {
            spacing: 12
            width: 320

            Text {
                text: root.asking.title ?? ""
                font: TypeScale.bodyStrongFont
                color: Theme.text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                Layout.preferredWidth: 320
            }
            Text {
                text: root.asking.body ?? ""
                font: TypeScale.bodyFont
                color: Theme.text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                Layout.preferredWidth: 320
            }
            RowLayout {
                spacing: 8
                Item {
                    Layout.fillWidth: true
                }
                PillButton {
                    objectName: "aiFeaturesQuestionCancel"
                    text: root.asking.decline ?? ""
                    kind: PillButtonStyle.Secondary
                    onClicked: features.dismissAsking()
                }
                PillButton {
                    objectName: "aiFeaturesQuestionConfirm"
                    text: root.asking.accept ?? ""
                    kind: PillButtonStyle.Danger
                    onClicked: features.confirm()
                }
            }
        }
    }

    Sheet {
        objectName: "aiFeaturesConsent"
        visible: features.turningOn !== null
        closePolicy: Popup.NoAutoClose
        onClosed: features.dismissTurningOn()
        background: null // the sheet draws its own panel
        focus: true

        contentItem: Loader {
            focus: true
            active: features.turningOn !== null
            sourceComponent: AIPermissionSheet {
                sheet: features.turningOn
            }
        }
    }
}
