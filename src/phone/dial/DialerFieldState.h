#pragma once

#include "contacts/device/DeviceContacts.h"
#include "contacts/store/ContactsStore.h"
#include "coordinator/MacCallCoordinator.h"
#include "coordinator/NewCallNotice.h"
#include "dialer/hints/DialHint.h"
#include "dialer/lists/DialerListsState.h"
#include "dialer/lists/KeypadSlotState.h"
#include "dialer/store/DialerListsStore.h"
#include "foundation/session/QuorvelSession.h"
#include "shell/sources/ParkedCallsSource.h"
#include "shell/state/MacShell.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace ostrane {

/// The dial field of the Phone pane: the text as shown and as dialled, the extension set aside,
/// the hint under the field, the call button's label and whether it works, and the new-call
/// notice. Typing or pasting a number and pressing Return (or the call button) places the call
/// through the coordinator; once the call has started the field empties and the call screen
/// opens. The field owns the dialer's lists beside it and the keypad slot over one store of its
/// own; a row or match called there is placed like a typed number, and every call placed from
/// the field heads the store's Recent pane. Main thread.
class DialerFieldState : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(ostrane::MacCallCoordinator *coordinator READ coordinator WRITE setCoordinator NOTIFY coordinatorChanged)
    /// The shell: its dial requests fill the field, and a started call opens its call screen.
    Q_PROPERTY(ostrane::MacShell *shell READ shell WRITE setShell NOTIFY shellChanged)
    /// The company's parked calls, which the hint names for a park slot; none leaves them out.
    Q_PROPERTY(ostrane::ParkedCallsSource *parked READ parked WRITE setParked NOTIFY parkedChanged)
    /// The shared contacts and the address book's people that the match list draws on, read
    /// each time the lists come on screen (the shared contacts only until they have loaded);
    /// none leaves them out.
    Q_PROPERTY(ostrane::ContactsStore *contacts READ contacts WRITE setContacts NOTIFY sourcesChanged)
    Q_PROPERTY(
        ostrane::DeviceContacts *deviceContacts READ deviceContacts WRITE setDeviceContacts NOTIFY sourcesChanged)
    /// Passed to the lists' store for its loads.
    Q_PROPERTY(ostrane::QuorvelSession *session READ session WRITE setSession NOTIFY sessionChanged)
    /// The field's own dialer lists store, and the states of the side lists and the keypad slot
    /// over it; they follow the dial text.
    Q_PROPERTY(ostrane::DialerListsStore *store READ store CONSTANT)
    Q_PROPERTY(ostrane::DialerListsState *lists READ lists CONSTANT)
    Q_PROPERTY(ostrane::KeypadSlotState *slot READ slot CONSTANT)
    /// The text as the field shows it: the number formatted, then an extension as typed; every
    /// write runs the editing rules.
    Q_PROPERTY(QString shown READ shown WRITE setShown NOTIFY changed)
    /// The dial text: the shown text without an extension and without formatting.
    Q_PROPERTY(QString text READ text NOTIFY changed)
    /// The extension set aside, shown as a "then dial" reminder; empty when none.
    Q_PROPERTY(QString aside READ aside NOTIFY changed)
    /// What the last edit cut off of the number ("Only the first 32 digits are kept."); empty when
    /// nothing. The field's own limit of characters is the kit's.
    Q_PROPERTY(QString cutNote READ cutNote NOTIFY changed)
    /// The hint's first line: its main part (or whole text), the rest and the note.
    Q_PROPERTY(QString hintMain READ hintMain NOTIFY changed)
    Q_PROPERTY(QString hintRest READ hintRest NOTIFY changed)
    Q_PROPERTY(QString hintNote READ hintNote NOTIFY changed)
    /// The hint's tone is danger (the emergency number): the hint and the footer turn red.
    Q_PROPERTY(bool danger READ danger NOTIFY changed)
    Q_PROPERTY(QString callLabel READ callLabel NOTIFY changed)
    Q_PROPERTY(bool canCall READ canCall NOTIFY changed)
    /// The new-call notice; empty when there is none.
    Q_PROPERTY(QString notice READ notice NOTIFY changed)
    Q_PROPERTY(bool noticeBlocks READ noticeBlocks NOTIFY changed)
    /// Where 911 calls report from, for this computer's line; empty while the line is unknown.
    Q_PROPERTY(QString footer READ footer NOTIFY changed)

public:
    explicit DialerFieldState(QObject *parent = nullptr);

    MacCallCoordinator *coordinator() const { return m_coordinator; }
    void setCoordinator(MacCallCoordinator *coordinator);
    MacShell *shell() const { return m_shell; }
    void setShell(MacShell *shell);
    ParkedCallsSource *parked() const { return m_parked; }
    void setParked(ParkedCallsSource *parked);
    ContactsStore *contacts() const { return m_contacts; }
    void setContacts(ContactsStore *contacts);
    DeviceContacts *deviceContacts() const { return m_deviceContacts; }
    void setDeviceContacts(DeviceContacts *deviceContacts);
    QuorvelSession *session() const { return m_lists.session(); }
    void setSession(QuorvelSession *session);
    DialerListsStore *store() { return &m_store; }
    DialerListsState *lists() { return &m_lists; }
    KeypadSlotState *slot() { return &m_slot; }

    QString shown() const { return m_shown; }
    void setShown(const QString &shown);
    QString text() const { return m_text; }
    QString aside() const { return m_aside.value_or(QString()); }
    QString cutNote() const;

    Dialer::DialHint hint() const;
    QString hintMain() const;
    QString hintRest() const;
    QString hintNote() const;
    bool danger() const { return hint().tone == Dialer::Tone::danger; }
    QString callLabel() const;
    bool canCall() const;
    std::optional<coordinator::NewCallNotice> newCallNotice() const;
    QString notice() const;
    bool noticeBlocks() const;
    QString footer() const;

    /// Return in the field and the call button: the picked row, else the last outgoing call
    /// back into an empty field, else the typed number, else the first match of a typed name.
    Q_INVOKABLE void placeCall();
    /// Calls a row of the lists or the keypad slot; a call from the dial stack (the field, its
    /// button or the slot) opens the call screen once started, one from the side lists does not.
    void callEntry(const Dialer::Entry &entry, bool fromStack);
    /// The arrow keys: the previous or next match becomes the picked one.
    Q_INVOKABLE void moveUp();
    Q_INVOKABLE void moveDown();
    /// The backspace button: the dial text loses its last character; the extension stays.
    Q_INVOKABLE void deleteLast();
    /// Escape: empties a field that holds text (true); an empty field leaves the key to others.
    Q_INVOKABLE bool clearOnEscape();
    /// A key of the dial keypad: appended to the shown text.
    Q_INVOKABLE void pressKey(const QString &key);
    /// Copies the shell's dial request into the field, when there is one, and focuses it. Run
    /// when the field is first shown; later requests are taken as they are posted.
    Q_INVOKABLE void takeDialRequest();

Q_SIGNALS:
    void coordinatorChanged();
    void shellChanged();
    void parkedChanged();
    void sourcesChanged();
    void sessionChanged();
    void changed();
    /// The field should take the keyboard focus.
    void focusRequested();

private:
    /// The lists came on screen: the contacts they match are read (the shared ones until they
    /// have loaded, then the address book's).
    void readContacts();
    /// The coordinator has started the call placed from the field.
    void callStarted();
    /// The row of the matches the keyboard picked, when it is one.
    std::optional<Dialer::Entry> picked() const;
    /// What Return calls without a pick: the first match of a name being typed.
    std::optional<Dialer::Entry> target() const;
    void movePick(int step);
    /// Places a call through the coordinator; `opensCall` opens the call screen once started.
    void place(const QString &number, CallParty party, bool opensCall);
    /// A call of this computer that ended since the last look: the Recent pane reads the
    /// history again once the server has had a moment to write the call down.
    void noteEndedCalls();
    void refreshRecent();

    QPointer<MacCallCoordinator> m_coordinator;
    QPointer<MacShell> m_shell;
    QPointer<ParkedCallsSource> m_parked;
    QPointer<ContactsStore> m_contacts;
    QPointer<DeviceContacts> m_deviceContacts;
    QString m_shown;
    QString m_text;
    std::optional<QString> m_aside;
    /// The last edit dialled only the first digits of the number.
    bool m_cut = false;
    DialerListsStore m_store;
    DialerListsState m_lists;
    KeypadSlotState m_slot;
    /// The ended calls of the coordinator's list already seen, by id.
    QSet<QString> m_ended;
    QTimer m_recentPause;
};

} // namespace ostrane
