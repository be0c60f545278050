pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Foundation
import Ostrane.Contacts
import Ostrane.Coordinator
import Ostrane.OwnLine
import Ostrane.Phone
import Ostrane.People
import Ostrane.Settings

// The Settings page of the main window: the index column (search, entries, the signed-in user)
// beside the groups. Every settings section is one SettingsGroup in the content column; the
// page loads the own-line store each time it is shown and presents the sheets its groups ask for.
Item {
    id: root

    required property QuorvelSession session
    required property MacToasts toasts
    property OwnLineStore ownLineStore
    property MacCallCoordinator coordinator
    // The names from the desktop's address book; the Contacts group shows while there are any.
    property DeviceContacts deviceContacts: null

    objectName: "settingsView"

    // Scrolls the content so that the group of that title stands at the top.
    function go(title: string) {
        let group = null;
        for (let i = 0; i < groups.children.length; ++i) {
            const child = groups.children[i];
            if (child.visible && child.title === title)
                group = child;
        }
        if (!group)
            return;
        const flick = scroll.contentItem as Flickable;
        const top = Math.max(0, Math.min(group.y + groups.y, flick.contentHeight - flick.height));
        scrollAnimation.to = top;
        scrollAnimation.target = flick;
        scrollAnimation.restart();
    }

    onVisibleChanged: if (visible) page.load()
    Component.onCompleted: if (visible) page.load()

    SettingsPageState {
        id: page
        store: root.ownLineStore
        coordinator: root.coordinator
        session: root.session
        toasts: root.toasts
    }

    NumberAnimation {
        id: scrollAnimation
        property: "contentY"
        duration: root.Theme.reduceMotion ? 0 : 250
        easing.type: Easing.OutCubic
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        SettingsIndexColumn {
            page: page
            Layout.preferredWidth: 260
            Layout.fillHeight: true
            onGo: title => root.go(title)
        }

        ScrollView {
            id: scroll
            objectName: "settingsContent"
            clip: true
            contentWidth: availableWidth
            contentHeight: groups.implicitHeight + 44
            ScrollBar.vertical.policy: ScrollBar.AlwaysOn
            Layout.fillWidth: true
            Layout.fillHeight: true

            ColumnLayout {
                id: groups
                x: 40
                y: 24
                width: Math.min(scroll.availableWidth - 80, 800)
                spacing: 28

                ColumnLayout {
                    objectName: "settingsError"
                    visible: page.error !== ""
                    spacing: 8
                    Text {
                        text: page.error
                        font: TypeScale.bodyFont
                        color: Theme.danger
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                    PillButton {
                        objectName: "settingsRetry"
                        text: "Try again"
                        kind: PillButtonStyle.Secondary
                        compact: true
                        onClicked: page.load()
                    }
                }
                Text {
                    objectName: "settingsLoading"
                    visible: page.showsLoading
                    text: "Loading your settings…"
                    font: TypeScale.bodyFont
                    color: Theme.secondary
                    textFormat: Text.PlainText
                }
                RowsGroup {
                    objectName: "yourLine"
                    visible: page.showsGroups
                    title: "Your line"
                    rows: page.yourLine
                    page: page
                    Layout.fillWidth: true
                }
                RowsGroup {
                    objectName: "callsToYou"
                    visible: page.showsGroups
                    title: "Calls to you"
                    rows: page.callsToYou
                    page: page
                    Layout.fillWidth: true
                }
                RowsGroup {
                    objectName: "voicemail"
                    visible: page.showsGroups
                    title: "Voicemail"
                    rows: page.voicemail
                    page: page
                    Layout.fillWidth: true
                }
                RowsGroup {
                    objectName: "conferenceLine"
                    visible: page.showsConference
                    title: "Your conference line"
                    rows: page.conference
                    page: page
                    Layout.fillWidth: true
                }
                RowsGroup {
                    objectName: "blockedNumbers"
                    visible: page.showsGroups
                    title: "Blocked numbers"
                    rows: page.blocked
                    page: page
                    Layout.fillWidth: true
                }
                RowsGroup {
                    objectName: "callScreening"
                    visible: page.showsScreening
                    title: "Call screening"
                    rows: page.screening
                    page: page
                    Layout.fillWidth: true
                }
                DeviceContactsSettings {
                    visible: root.deviceContacts !== null
                    device: root.deviceContacts
                    session: root.session
                    toasts: root.toasts
                    Layout.fillWidth: true
                }
                AIFeaturesSettings {
                    session: root.session
                    toasts: root.toasts
                    Layout.fillWidth: true
                }
            }
        }
    }

    SheetPresenter {
        presented: page.editingForward !== ""
        onDismissed: page.editingForward = ""
        sheet: ForwardSheet {
            rule: page.editingForward
            store: root.ownLineStore
            session: root.session
            toasts: root.toasts
            onClosing: page.editingForward = ""
        }
    }
    SheetPresenter {
        presented: page.changingPIN
        onDismissed: page.changingPIN = false
        sheet: PINSheet {
            store: root.ownLineStore
            session: root.session
            toasts: root.toasts
            onClosing: page.changingPIN = false
        }
    }
    SheetPresenter {
        presented: page.editingEmail
        onDismissed: page.editingEmail = false
        sheet: EmailSheet {
            store: root.ownLineStore
            session: root.session
            toasts: root.toasts
            onClosing: page.editingEmail = false
        }
    }
    SheetPresenter {
        presented: page.blocking
        onDismissed: page.blocking = false
        sheet: BlockSheet {
            store: root.ownLineStore
            session: root.session
            toasts: root.toasts
            onClosing: page.blocking = false
        }
    }
    SheetPresenter {
        presented: page.resettingPINs
        onDismissed: page.resettingPINs = false
        sheet: ModalFrame {
            objectName: "resetPINsAlert"
            title: "Reset PINs?"
            width: 380
            onClose: page.resettingPINs = false
            footer: [
                PillButton {
                    text: "Cancel"
                    kind: PillButtonStyle.Secondary
                    onClicked: page.resettingPINs = false
                },
                PillButton {
                    objectName: "confirmResetPINs"
                    text: "Reset PINs"
                    kind: PillButtonStyle.Danger
                    onClicked: {
                        page.resetPINs();
                        page.resettingPINs = false;
                    }
                }
            ]
            Text {
                text: "New PINs replace the old ones. New callers need the new ones; anyone already in the call stays."
                font: TypeScale.bodyFont
                color: Theme.secondary
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                Layout.fillWidth: true
            }
        }
    }
}
