import QtQuick
import QtQuick.Layouts
import QtQuick.Window
import Ostrane.Ui

// Every kit component in one window, for the gallery screenshots.
Window {
    id: window

    required property int appearance
    required property MacToasts toasts
    required property PopUpMenuModel menu

    width: 1180
    height: 1100
    visible: true
    title: "Kit gallery"
    Theme.appearance: appearance

    readonly property var kinds: [
        { kind: PillButtonStyle.Primary, name: "Primary" },
        { kind: PillButtonStyle.Secondary, name: "Secondary" },
        { kind: PillButtonStyle.Positive, name: "Positive" },
        { kind: PillButtonStyle.Danger, name: "Danger" },
        { kind: PillButtonStyle.DangerSoft, name: "Danger soft" },
        { kind: PillButtonStyle.Soft, name: "Soft" }
    ]
    readonly property var entries: [
        "backdrop", "page", "pane", "card", "field", "raised", "border", "controlFill", "hover",
        "selection", "pillFill", "ink", "inkMuted", "inkSoft", "inkFaint", "solid", "onSolid",
        "accent", "amber", "amberWash", "green", "greenBright", "greenFill", "red", "redFill", "redWash"
    ]

    FrameBackground {
        anchors.fill: parent
    }

    RowLayout {
        anchors.fill: parent
        anchors.margins: 20
        spacing: 20

        // Left column: palette, type scale, buttons, chips, tabs, inputs.
        ColumnLayout {
            Layout.alignment: Qt.AlignTop
            Layout.preferredWidth: 560
            spacing: 14

            PageHeader {
                Layout.fillWidth: true
                title: "Calls"
                subtitle: "12 today · a subtitle long enough to be cut to one line at the end"
                PillButton { text: "New call"; kind: PillButtonStyle.Primary; compact: true; symbol: "phone.fill" }
            }

            SectionLabel { title: "Palette" }
            Grid {
                columns: 9
                spacing: 4
                Repeater {
                    model: window.entries
                    Rectangle {
                        required property string modelData
                        width: 58
                        height: 34
                        radius: 4
                        color: Theme[modelData]
                        border.color: Theme.border
                        Text {
                            anchors.fill: parent
                            anchors.margins: 2
                            text: parent.modelData
                            font: TypeScale.system(8.5)
                            color: Theme.inkFaint
                            verticalAlignment: Text.AlignBottom
                            elide: Text.ElideRight
                        }
                    }
                }
            }

            SectionLabel { title: "Type scale" }
            Column {
                spacing: 2
                Text { text: "Display 28"; font: TypeScale.displayFont; color: Theme.ink }
                Text { text: "Page title 22"; font: TypeScale.pageTitleFont; color: Theme.ink }
                Text { text: "Headline 15 · Body strong 13.5"; font: TypeScale.headlineFont; color: Theme.ink }
                Text { text: "Body 13.5 — the quick brown fox"; font: TypeScale.bodyFont; color: Theme.ink }
                Text { text: "Detail 12.5 · Caption 11.5 · 0123456789"; font: TypeScale.detailFont; color: Theme.inkSoft }
                Text { text: "Tabular 1111 / 8888"; font: TypeScale.monospacedDigits(TypeScale.captionFont); color: Theme.inkFaint }
            }

            SectionLabel { title: "Buttons" }
            Repeater {
                model: [false, true]
                Row {
                    required property bool modelData
                    spacing: 8
                    Repeater {
                        model: window.kinds
                        PillButton {
                            required property var modelData
                            text: modelData.name
                            kind: modelData.kind
                            compact: parent.modelData
                        }
                    }
                }
            }
            Row {
                spacing: 8
                PillButton { text: "Disabled primary"; kind: PillButtonStyle.Primary; enabled: false }
                PillButton { text: "Disabled secondary"; enabled: false; compact: true; anchors.verticalCenter: parent.verticalCenter }
                PillButton { text: "Take"; symbol: "phone.arrow.up.right"; kind: PillButtonStyle.Positive; compact: true; anchors.verticalCenter: parent.verticalCenter }
            }
            Row {
                spacing: 10
                Repeater {
                    model: window.kinds
                    RoundIconButton {
                        anchors.verticalCenter: parent.verticalCenter
                        required property var modelData
                        symbol: ["phone.fill", "xmark", "phone.fill", "phone.down.fill", "trash", "sparkles"][modelData.kind]
                        title: modelData.name
                        kind: modelData.kind
                        size: 32
                    }
                }
                RoundIconButton { symbol: "mic.slash.fill"; title: "Mute"; size: 28; enabled: false; anchors.verticalCenter: parent.verticalCenter }
                RoundIconButton { symbol: "parkingsign"; title: "Park"; size: 40 }
            }

            SectionLabel { title: "Chips and tabs" }
            Row {
                spacing: 8
                Chip { text: "All"; selected: true }
                Chip { text: "Missed" }
                Chip { text: "Voicemail" }
                Chip { text: "Disabled"; enabled: false }
                Chip { symbol: "slider.horizontal.3"; text: "More filters" }
            }
            ChipTabs {
                items: ["all", "missed", "recorded"]
                selection: "missed"
                label: item => ({ all: "All calls", missed: "Missed", recorded: "Recorded" })[item]
                count: item => item === "missed" ? "12" : undefined
            }

            SectionLabel { title: "Input" }
            RowLayout {
                spacing: 8
                Layout.fillWidth: true
                InputCapsule {
                    symbol: "magnifyingglass"
                    Layout.fillWidth: true
                    PlainTextField { placeholderText: "Search calls" }
                }
                InputCapsule {
                    symbol: "person"
                    height: 30
                    Layout.fillWidth: true
                    PlainTextField { text: "mary.lee@example.com" }
                }
            }

            SectionLabel { title: "Avatars and dots" }
            Row {
                spacing: 8
                Repeater {
                    model: ["Mary Ann Lee", "john", "Zoë Stone", "+1 555 0100", "", "Ömer Kaya", "Bo Li", "cher"]
                    Avatar {
                        required property string modelData
                        name: modelData
                        size: 34
                    }
                }
                Avatar { name: "Hero Size"; size: 56 }
                StatusDot { color: Theme.greenBright; anchors.verticalCenter: parent.verticalCenter }
                StatusDot { color: Theme.amber; anchors.verticalCenter: parent.verticalCenter }
                StatusDot { color: Theme.redFill; anchors.verticalCenter: parent.verticalCenter }
            }

            SectionLabel { title: "Spinners" }
            Row {
                spacing: 12
                Spinner { size: 10; anchors.verticalCenter: parent.verticalCenter }
                Spinner { anchors.verticalCenter: parent.verticalCenter }
                Spinner { size: 32 }
                Rectangle {
                    width: 64
                    height: 32
                    radius: 6
                    color: "#1F5FD0"
                    Spinner { anchors.centerIn: parent; color: "white" }
                }
            }
        }

        // Right column: rows, notes, loading rows, modal frame.
        ColumnLayout {
            Layout.alignment: Qt.AlignTop
            Layout.fillWidth: true
            spacing: 14

            SectionLabel { title: "Your line" }
            Item {
                Layout.fillWidth: true
                implicitHeight: rows.implicitHeight
                PanelBackground {
                    anchors.fill: parent
                    radius: 14
                }
                Column {
                    id: rows
                    width: parent.width
                    SettingRow {
                        width: parent.width
                        title: "Do not disturb"
                        line: "Calls go straight to voicemail."
                        Chip { text: "Off" }
                    }
                    SettingRow {
                        width: parent.width
                        title: "Ring time"
                        line: "Before voicemail or forwarding takes the call. A longer explanation wraps onto a second line instead of being cut."
                        PillButton { text: "5 rings · 30 s"; compact: true }
                    }
                    SettingRow {
                        width: parent.width
                        title: "Voicemail PIN"
                        line: "Not set"
                        lineColor: Theme.amber
                        last: true
                        PillButton { text: "Change…"; compact: true }
                    }
                }
            }

            Row {
                spacing: 12
                StateNote {
                    width: 280
                    symbol: "wifi.slash"
                    title: "Couldn’t load calls"
                    line: "Check your connection and try again."
                    danger: true
                    identifier: "callsError"
                    PillButton { text: "Try again"; compact: true }
                }
                EmptyNote {
                    width: 280
                    symbol: "tray"
                    title: "No voicemail"
                    line: "New messages show up here."
                }
            }

            LoadingRows {
                Layout.fillWidth: true
                rows: 2
            }

            SectionLabel { title: "Pop-up controls and menu" }
            Row {
                spacing: 12
                PopUpButton {
                    name: "Ring time"
                    choices: [{ value: 4, title: "4 rings · 24 s" }, { value: 5, title: "5 rings · 30 s" }]
                    selection: 5
                }
                PopUpButton {
                    name: "Nothing matches"
                    choices: [{ value: 1, title: "One" }]
                    selection: 7
                }
                ChoicePopUp {
                    name: "Filter"
                    implicitWidth: filterLabel.implicitWidth
                    implicitHeight: 28
                    contentItem: Text {
                        id: filterLabel
                        text: "Filter: All"
                        font: TypeScale.controlFont
                        color: Theme.accent
                        verticalAlignment: Text.AlignVCenter
                    }
                }
                ActionMenu {
                    title: "More"
                    items: [{ title: "Edit…", perform: () => {} }, { title: "Delete…", danger: true, divider: true, perform: () => {} }]
                }
                PopUpMenuView {
                    model: window.menu
                    minWidth: 160
                    width: implicitWidth
                    height: implicitHeight
                }
            }

            TextBox {
                Layout.preferredWidth: 480
                label: "Shared notes"
                placeholder: "Notes"
                color: Theme.field
                minimumHeight: 40
                maximumHeight: 40
            }

            ModalFrame {
                Layout.preferredWidth: 480
                title: "Audio and alerts"
                footer: [
                    PillButton { text: "Cancel" },
                    PillButton { text: "Save"; kind: PillButtonStyle.Primary }
                ]
                Text {
                    text: "Sheet content goes here."
                    font: TypeScale.bodyFont
                    color: Theme.inkSoft
                }
            }
        }
    }

    ToastOverlay {
        anchors.fill: parent
        toasts: window.toasts
    }
}
