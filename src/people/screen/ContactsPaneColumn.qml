pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls as Controls
import QtQuick.Layouts
import Ostrane.Ui
import Ostrane.Foundation
import Ostrane.Shell
import Ostrane.Contacts
import Ostrane.Coordinator
import Ostrane.People

// The Contacts screen's pane column: the pane of the chosen coworker, address-book person or
// shared contact, or a note while none is chosen or the chosen contact is gone.
Controls.ScrollView {
    id: detailScroll

    required property ContactsScreenState screen
    required property QuorvelSession session
    required property MacShell shell
    required property MacToasts toasts
    required property DeviceContacts deviceContacts
    required property MacCallCoordinator calls
    // The chosen person other than a shared contact: "coworker" or "device", its key and name.
    required property string otherKind
    required property string otherId
    required property string otherName

    signal editRequested
    signal moveRequested(string numberId)

    contentWidth: availableWidth
    contentHeight: detail.implicitHeight

    ColumnLayout {
        id: detail
        width: detailScroll.availableWidth
        spacing: 0

        EmptyNote {
            visible: detailScroll.screen.chosenId === "" && detailScroll.otherKind === ""
            symbol: "person.crop.circle"
            title: "Choose a contact"
            line: "Their numbers, email and shared notes show here."
            Layout.fillWidth: true
            Layout.topMargin: 22
        }
        EmptyNote {
            visible: detailScroll.screen.chosenId !== "" && !detailScroll.screen.chosenExists
            symbol: "person.crop.circle.badge.xmark"
            title: "This contact was deleted"
            line: "Someone deleted it, or its last number moved to another contact."
            identifier: "contactGone"
            Layout.fillWidth: true
            Layout.topMargin: 22
        }
        // One pane per chosen person, so its state starts fresh for each.
        Repeater {
            model: detailScroll.otherKind === "coworker" ? [detailScroll.otherId] : []
            delegate: CoworkerPane {
                required property string modelData
                name: detailScroll.otherName
                number: modelData
                coordinator: detailScroll.calls
                session: detailScroll.session
                shell: detailScroll.shell
                Layout.fillWidth: true
                Layout.leftMargin: 28
                Layout.rightMargin: 28
                Layout.topMargin: 22
                Layout.bottomMargin: 22
            }
        }
        Repeater {
            model: detailScroll.otherKind === "device" ? [detailScroll.otherId] : []
            delegate: DevicePane {
                required property string modelData
                device: detailScroll.deviceContacts
                personId: modelData
                coordinator: detailScroll.calls
                shell: detailScroll.shell
                Layout.fillWidth: true
                Layout.leftMargin: 28
                Layout.rightMargin: 28
                Layout.topMargin: 22
                Layout.bottomMargin: 22
            }
        }
        // One pane per chosen contact, so its state starts fresh for each.
        Repeater {
            model: detailScroll.screen.shownContactId !== "" ? [detailScroll.screen.shownContactId] : []
            delegate: ContactPane {
                required property string modelData
                contacts: detailScroll.screen.contacts
                toasts: detailScroll.toasts
                session: detailScroll.session
                contactId: modelData
                coordinator: detailScroll.calls
                shell: detailScroll.shell
                onEditRequested: detailScroll.editRequested()
                onMoveRequested: id => detailScroll.moveRequested(id)
                Layout.fillWidth: true
                Layout.leftMargin: 28
                Layout.rightMargin: 28
                Layout.topMargin: 22
                Layout.bottomMargin: 22
            }
        }
    }
}
