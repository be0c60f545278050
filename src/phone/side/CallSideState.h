#pragma once

#include "contacts/store/ContactsStore.h"
#include "coordinator/MacCallCoordinator.h"
#include "foundation/session/QuorvelSession.h"
#include "phone/common/ConferenceLineLookUp.h"
#include "phone/side/CallerNumbersModel.h"
#include "phone/side/DialInRowsModel.h"
#include "phone/side/EarlierRowsModel.h"
#include "shell/state/MacShell.h"

#include <QObject>
#include <QPointer>
#include <QTimeZone>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>

namespace ostrane {

/// What the call screen shows beside the stage for its call: the shared contact whose number
/// is the caller's (with its numbers and shared notes), the caller's latest four calls and
/// texts (read again whenever the caller's number changes), and, for a conference room, how
/// others join the user's conference line (from the look-up it is given). The contact follows
/// the contacts store and the call as they change. Main thread.
class CallSideState : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(ostrane::MacCallCoordinator *coordinator READ coordinator WRITE setCoordinator NOTIFY coordinatorChanged)
    Q_PROPERTY(ostrane::ContactsStore *contacts READ contacts WRITE setContacts NOTIFY contactsChanged)
    Q_PROPERTY(ostrane::QuorvelSession *session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(ostrane::MacShell *shell READ shell WRITE setShell NOTIFY shellChanged)
    Q_PROPERTY(QString callId READ callId WRITE setCallId NOTIFY callIdChanged)
    Q_PROPERTY(ostrane::ConferenceLineLookUp *conferenceLine READ conferenceLine WRITE setConferenceLine NOTIFY
                   conferenceLineChanged)

    /// The call is in a conference room: the side shows how others join, and no caller.
    Q_PROPERTY(bool inRoom READ inRoom NOTIFY changed)
    /// A shared contact matched the caller.
    Q_PROPERTY(bool matched READ matched NOTIFY changed)
    /// The contact's name, or the call party's.
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(ostrane::CallerNumbersModel *numbers READ numbers CONSTANT)
    /// The contact's notes; empty for none.
    Q_PROPERTY(QString sharedNotes READ sharedNotes NOTIFY changed)
    /// "Everyone at Acme sees these."
    Q_PROPERTY(QString sharedNotesLine READ sharedNotesLine NOTIFY changed)
    Q_PROPERTY(ostrane::EarlierRowsModel *earlier READ earlier CONSTANT)
    Q_PROPERTY(int earlierCount READ earlierCount NOTIFY earlierChanged)
    /// The account's zone once the earlier calls were read; this computer's before.
    Q_PROPERTY(QString zone READ zone NOTIFY earlierChanged)
    /// The user's conference line has been read.
    Q_PROPERTY(bool hasLine READ hasLine NOTIFY lineChanged)
    Q_PROPERTY(ostrane::DialInRowsModel *dialIns READ dialIns CONSTANT)
    Q_PROPERTY(QString participantPin READ participantPin NOTIFY lineChanged)
    Q_PROPERTY(QString coworkersLine READ coworkersLine NOTIFY lineChanged)

public:
    explicit CallSideState(QObject *parent = nullptr);
    ~CallSideState() override;

    MacCallCoordinator *coordinator() const { return m_coordinator; }
    void setCoordinator(MacCallCoordinator *coordinator);
    ContactsStore *contacts() const { return m_contacts; }
    void setContacts(ContactsStore *contacts);
    QuorvelSession *session() const { return m_session; }
    void setSession(QuorvelSession *session);
    MacShell *shell() const { return m_shell; }
    void setShell(MacShell *shell);
    QString callId() const { return m_callId; }
    void setCallId(const QString &callId);
    ConferenceLineLookUp *conferenceLine() const { return m_conferenceLine; }
    void setConferenceLine(ConferenceLineLookUp *conferenceLine);

    bool inRoom() const;
    bool matched() const { return m_contact.has_value(); }
    QString name() const;
    QString subtitle() const;
    CallerNumbersModel *numbers() { return &m_numbers; }
    QString sharedNotes() const { return m_contact ? m_contact->notes.value_or(QString()) : QString(); }
    QString sharedNotesLine() const;
    EarlierRowsModel *earlier() { return &m_earlier; }
    int earlierCount() const { return m_earlier.rowCount(); }
    QString zone() const { return QString::fromUtf8(m_zone.id()); }
    bool hasLine() const { return line() != nullptr; }
    DialInRowsModel *dialIns() { return &m_dialIns; }
    QString participantPin() const { return line() ? line()->participant_pin : QString(); }
    QString coworkersLine() const;

    /// "Open": the call screen gives way to the contact in the Contacts section.
    Q_INVOKABLE void openContact();

Q_SIGNALS:
    void coordinatorChanged();
    void contactsChanged();
    void sessionChanged();
    void shellChanged();
    void callIdChanged();
    void conferenceLineChanged();
    void changed();
    void earlierChanged();
    void lineChanged();

private:
    std::optional<CallEntry> entry() const;
    void read();
    QCoro::Task<> readEarlier(QString key);
    /// The conference line once looked up; null before and without one.
    const ConferenceLine *line() const;
    void readLine();

    QPointer<MacCallCoordinator> m_coordinator;
    QPointer<ContactsStore> m_contacts;
    QPointer<QuorvelSession> m_session;
    QPointer<MacShell> m_shell;
    QString m_callId;
    QPointer<ConferenceLineLookUp> m_conferenceLine;
    QString m_partyName;
    /// The caller key the earlier calls were asked for; a later key's read replaces it.
    QString m_key;
    bool m_keyRead = false;
    std::optional<Contact> m_contact;
    CallerNumbersModel m_numbers;
    EarlierRowsModel m_earlier;
    QTimeZone m_zone = QTimeZone::systemTimeZone();
    DialInRowsModel m_dialIns;
};

} // namespace ostrane
