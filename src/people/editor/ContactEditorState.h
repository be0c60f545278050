#pragma once

#include "contacts/records/ContactDraft.h"
#include "contacts/store/ContactsStore.h"
#include "foundation/session/QuorvelSession.h"
#include "people/editor/EditorEmailsModel.h"
#include "people/editor/EditorRowsModel.h"
#include "shell/state/MacShell.h"
#include "ui/toasts/MacToasts.h"

#include <QObject>
#include <QPointer>
#include <QtQmlIntegration>

#include <functional>
#include <memory>

namespace ostrane {

/// The contact editor sheet's state: the draft against its baseline, the save with its
/// outcomes (the conflict with the contact as saved now, the deleted contact, the server's
/// field problems, one failure line), the two ways out of a conflict, and the way to the contact
/// that holds a refused number. Made anew for every presentation. Main thread.
class ContactEditorState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ostrane::ContactsStore *contacts READ contacts WRITE setContacts NOTIFY inputsChanged)
    Q_PROPERTY(ostrane::MacToasts *toasts MEMBER m_toasts NOTIFY inputsChanged)
    Q_PROPERTY(ostrane::QuorvelSession *session MEMBER m_session NOTIFY inputsChanged)
    /// Opens the contact that holds a refused number.
    Q_PROPERTY(ostrane::MacShell *shell MEMBER m_shell NOTIFY inputsChanged)
    /// The contact edited; empty for a new one. Read from the store when set.
    Q_PROPERTY(QString contactId READ contactId WRITE setContactId NOTIFY inputsChanged)
    Q_PROPERTY(bool isNew READ isNew NOTIFY inputsChanged)
    Q_PROPERTY(QString title READ title NOTIFY inputsChanged)
    Q_PROPERTY(QString saveTitle READ saveTitle NOTIFY inputsChanged)
    Q_PROPERTY(QString audienceNote READ audienceNote NOTIFY inputsChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY draftChanged)
    Q_PROPERTY(QString company READ company WRITE setCompany NOTIFY draftChanged)
    Q_PROPERTY(QString notes READ notes WRITE setNotes NOTIFY draftChanged)
    Q_PROPERTY(ostrane::EditorRowsModel *rows READ rows CONSTANT)
    Q_PROPERTY(bool canAddNumber READ canAddNumber NOTIFY draftChanged)
    Q_PROPERTY(ostrane::EditorEmailsModel *emails READ emails CONSTANT)
    Q_PROPERTY(bool canAddEmail READ canAddEmail NOTIFY draftChanged)
    /// Under the name of a contact with several numbers, while the name changes: "The new name
    /// shows for all 3 numbers, on past calls too."; empty otherwise, and while the name has a
    /// problem.
    Q_PROPERTY(QString renameNotice READ renameNotice NOTIFY stateChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY stateChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY stateChanged)
    Q_PROPERTY(bool conflict READ conflict NOTIFY stateChanged)
    Q_PROPERTY(QStringList conflictLines READ conflictLines NOTIFY stateChanged)
    Q_PROPERTY(bool gone READ gone NOTIFY stateChanged)
    Q_PROPERTY(QString failure READ failure NOTIFY stateChanged)
    Q_PROPERTY(QString nameProblem READ nameProblem NOTIFY stateChanged)
    Q_PROPERTY(QString companyProblem READ companyProblem NOTIFY stateChanged)
    Q_PROPERTY(QString notesProblem READ notesProblem NOTIFY stateChanged)
    Q_PROPERTY(QStringList generalProblems READ generalProblems NOTIFY stateChanged)
    /// "Open <holder> to move it here" under the first refused number, when another contact
    /// holds it.
    Q_PROPERTY(QString holderText READ holderText NOTIFY stateChanged)
    Q_PROPERTY(int holderRow READ holderRow NOTIFY stateChanged)

public:
    static constexpr int kMostNumbers = 10;
    static constexpr int kMostEmails = 5;

    explicit ContactEditorState(QObject *parent = nullptr);

    ContactsStore *contacts() const { return m_contacts; }
    void setContacts(ContactsStore *contacts);
    QString contactId() const { return m_base ? m_base->id : m_contactId; }
    void setContactId(const QString &id);
    bool isNew() const { return m_contactId.isEmpty(); }
    QString title() const { return isNew() ? u"New Shared Contact"_qs : u"Edit Contact"_qs; }
    QString saveTitle() const { return isNew() ? u"Add Contact"_qs : u"Save"_qs; }
    QString audienceNote() const;
    QString name() const { return m_draft.name; }
    void setName(const QString &name);
    QString company() const { return m_draft.company; }
    void setCompany(const QString &company);
    QString notes() const { return m_draft.notes; }
    void setNotes(const QString &notes);
    EditorRowsModel *rows() const { return m_rows; }
    bool canAddNumber() const { return m_draft.numbers.size() < kMostNumbers; }
    EditorEmailsModel *emails() const { return m_emails; }
    bool canAddEmail() const { return m_draft.emails.size() < kMostEmails; }
    QString renameNotice() const;
    bool hasChanges() const;
    bool canSave() const;
    bool saving() const { return m_saving; }
    bool conflict() const { return m_changed.has_value(); }
    QStringList conflictLines() const;
    bool gone() const { return m_gone; }
    QString failure() const { return m_failure; }
    QString nameProblem() const { return m_problems.fields.value(u"name"_qs); }
    QString companyProblem() const { return m_problems.fields.value(u"company"_qs); }
    QString notesProblem() const { return m_problems.fields.value(u"notes"_qs); }
    QStringList generalProblems() const { return m_problems.general; }
    QString holderText() const;
    int holderRow() const { return m_holder ? m_holder->row : -1; }
    const ContactDraft &draft() const { return m_draft; }

    Q_INVOKABLE void setRowNumber(int position, const QString &number);
    Q_INVOKABLE void setRowExtension(int position, const QString &extension);
    Q_INVOKABLE void setRowLabel(int position, const QString &label);
    Q_INVOKABLE void addNumber();
    Q_INVOKABLE void removeNumber(int position);
    Q_INVOKABLE void setEmail(int position, const QString &address);
    Q_INVOKABLE void addEmail();
    /// Removes the address; the e-mail problems go with it (they were placed by position).
    Q_INVOKABLE void removeEmail(int position);
    /// The choices of a number's label menu: {value, title} for no label ("") and the six
    /// labels, and the row's own label too when it is none of them.
    Q_INVOKABLE static QVariantList labelChoices(const QString &label);
    /// Sends the draft; a second press while one runs does nothing.
    Q_INVOKABLE void save();
    /// Keeps the draft and takes the newer revision: the next save overwrites theirs.
    Q_INVOKABLE void keepMyChanges();
    /// Takes theirs: the draft becomes the contact as saved now.
    Q_INVOKABLE void discardMyChanges();
    /// The link under a refused number: the sheet closes, dropping the draft, and the contact
    /// that holds the number is shown.
    Q_INVOKABLE void openHolder();

Q_SIGNALS:
    void inputsChanged();
    void draftChanged();
    void stateChanged();
    /// The save succeeded; the sheet closes and the screen chooses the contact.
    void saved(const QString &contactId);
    /// The sheet closes without saving.
    void dismissRequested();

private:
    struct Holder {
        int row = -1;
        QString id;
        QString name;
    };
    void setDraft(ContactDraft draft);
    /// Applies one edit to a copy of the draft; the draft changes only when the copy differs.
    void editDraft(const std::function<void(ContactDraft &)> &edit);
    /// Reads the edited contact from the store and starts the draft from it.
    void readBase();
    ContactDraft baseline() const;
    /// The new contact or the changed one, and its toast.
    QCoro::Task<Contact> send();
    /// Shows the draft's rows with the problems of the last save.
    void showRows();

    QPointer<ContactsStore> m_contacts;
    QPointer<MacToasts> m_toasts;
    QPointer<QuorvelSession> m_session;
    QPointer<MacShell> m_shell;
    QString m_contactId;
    std::optional<Contact> m_base;
    ContactDraft m_draft;
    ContactDraft::Problems m_problems;
    std::optional<Holder> m_holder;
    std::optional<Contact> m_changed;
    bool m_gone = false;
    QString m_failure;
    bool m_saving = false;
    /// The sends of a new contact: one contact however often Add Contact is pressed.
    std::shared_ptr<ContactCreation> m_creation = std::make_shared<ContactCreation>();
    EditorRowsModel *m_rows;
    EditorEmailsModel *m_emails;
    /// One id per draft address, in order.
    QList<QString> m_emailIds;
};

} // namespace ostrane
