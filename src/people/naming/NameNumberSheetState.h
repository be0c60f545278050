#pragma once

#include "contacts/records/Contact.h"
#include "contacts/store/ContactsStore.h"
#include "foundation/session/QuorvelSession.h"
#include "people/choice/ContactChoiceModel.h"
#include "ui/toasts/MacToasts.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQmlIntegration>

namespace ostrane {

/// The name-this-number sheet: a caller's number saved as a new shared contact under a name,
/// or added to a contact chosen from the list. The name starts as the caller-ID name when
/// that holds letters. Adding goes to the chosen contact as the store holds it at the moment
/// of saving; when that contact is gone the sheet says so instead of saving anything. Success
/// closes the sheet and reports in a toast (an addition with Undo). Made anew for every
/// presentation. Main thread.
class NameNumberSheetState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ostrane::ContactsStore *contacts READ contacts WRITE setContacts NOTIFY inputsChanged)
    Q_PROPERTY(ostrane::QuorvelSession *session MEMBER m_session NOTIFY inputsChanged)
    Q_PROPERTY(ostrane::MacToasts *toasts MEMBER m_toasts NOTIFY inputsChanged)
    /// The caller's number as the call record carries it: shown formatted, sent unchanged.
    Q_PROPERTY(QString number READ number WRITE setNumber NOTIFY inputsChanged)
    Q_PROPERTY(QString callerID READ callerID WRITE setCallerID NOTIFY inputsChanged)
    Q_PROPERTY(QString numberText READ numberText NOTIFY inputsChanged)
    Q_PROPERTY(QString audienceNote READ audienceNote NOTIFY inputsChanged)
    /// "New contact" or "Add to a contact" (the chips' titles are the values).
    Q_PROPERTY(QString way READ way WRITE setWay NOTIFY stateChanged)
    Q_PROPERTY(QStringList ways READ ways CONSTANT)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY stateChanged)
    /// The label sent with the number; empty for "No label".
    Q_PROPERTY(QString label READ label WRITE setLabel NOTIFY stateChanged)
    /// The label menu's choices: {value, title}.
    Q_PROPERTY(QVariantList labelChoices READ labelChoices CONSTANT)
    Q_PROPERTY(QString find READ find WRITE setFind NOTIFY stateChanged)
    Q_PROPERTY(QString target READ target NOTIFY stateChanged)
    Q_PROPERTY(ostrane::ContactChoiceModel *candidates READ candidates CONSTANT)
    Q_PROPERTY(QString joinNote READ joinNote NOTIFY stateChanged)
    Q_PROPERTY(QString failure READ failure NOTIFY stateChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY stateChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY stateChanged)
    Q_PROPERTY(QString saveTitle READ saveTitle NOTIFY stateChanged)

public:
    static inline const QString kNewWay = QStringLiteral("New contact");
    static inline const QString kAddWay = QStringLiteral("Add to a contact");

    explicit NameNumberSheetState(QObject *parent = nullptr);

    ContactsStore *contacts() const { return m_contacts; }
    void setContacts(ContactsStore *contacts);
    QString number() const { return m_number; }
    void setNumber(const QString &number);
    QString callerID() const { return m_callerID; }
    void setCallerID(const QString &callerID);
    QString numberText() const;
    QString audienceNote() const;
    QString way() const { return m_way; }
    void setWay(const QString &way);
    QStringList ways() const { return {kNewWay, kAddWay}; }
    QString name() const { return m_name; }
    void setName(const QString &name);
    QString label() const { return m_label; }
    void setLabel(const QString &label);
    static QVariantList labelChoices();
    QString find() const { return m_find; }
    void setFind(const QString &find);
    QString target() const { return m_target; }
    ContactChoiceModel *candidates() const { return m_candidates; }
    QString joinNote() const;
    QString failure() const { return m_failure; }
    bool saving() const { return m_saving; }
    bool canSave() const;
    QString saveTitle() const { return m_way == kAddWay ? u"Add to Contact"_qs : u"Save Contact"_qs; }

    /// A row of the list: that contact becomes the one the number joins.
    Q_INVOKABLE void choose(const QString &contactId);
    Q_INVOKABLE void save();

Q_SIGNALS:
    void inputsChanged();
    void stateChanged();
    /// The save went through: the sheet closes.
    void done();

private:
    void relist();
    /// The new contact or the added number, and its toast.
    QCoro::Task<> send();

    QPointer<ContactsStore> m_contacts;
    QPointer<QuorvelSession> m_session;
    QPointer<MacToasts> m_toasts;
    QString m_number;
    QString m_callerID;
    QString m_way = kNewWay;
    QString m_name;
    QString m_label = QStringLiteral("Mobile");
    QString m_find;
    QString m_target;
    QString m_failure;
    bool m_saving = false;
    ContactChoiceModel *m_candidates;
};

} // namespace ostrane
