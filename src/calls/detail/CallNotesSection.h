#pragma once

#include "foundation/models/KeyedListModel.h"
#include "foundation/session/QuorvelSession.h"
#include "history/records/CallNote.h"

#include <QPointer>
#include <QTimeZone>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

namespace ostrane {

/// The notes of one call in the detail pane: the account's shared notes as the server lists
/// them, read when the section shows and again after every change it sends; a note added from
/// the composer, a note deleted after its confirmation. Rows: `noteId`, `body`, `byline`,
/// `canDelete`, keyed by the note: a read changes the rows in place. Main thread.
class CallNotesSection : public ostrane::KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString callId READ callId WRITE setCallId NOTIFY callIdChanged)
    Q_PROPERTY(ostrane::QuorvelSession *session READ session WRITE setSession NOTIFY sessionChanged)
    /// The account's zone for each note's byline.
    Q_PROPERTY(QString zone READ zoneId WRITE setZoneId NOTIFY zoneChanged)
    /// The last read failed: the section shows its failure row instead of the list.
    Q_PROPERTY(bool failed READ failed NOTIFY failedChanged)
    /// A partner may read and delete notes, but not add them.
    Q_PROPERTY(bool partner READ partner NOTIFY sessionChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(bool adding READ adding NOTIFY addingChanged)
    /// Why the last add or delete failed; empty when none.
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)

public:
    enum Role { IdRole = Qt::UserRole + 1, BodyRole, BylineRole, CanDeleteRole, AuthorRole };

    static constexpr int longestNote = 2000;

    explicit CallNotesSection(QObject *parent = nullptr);
    ~CallNotesSection() override;

    QString callId() const { return m_callId; }
    void setCallId(const QString &callId);
    QuorvelSession *session() const { return m_session; }
    void setSession(QuorvelSession *session);
    QString zoneId() const { return QString::fromUtf8(m_zone.id()); }
    void setZoneId(const QString &zone);
    bool failed() const { return m_failed; }
    bool partner() const;
    int count() const { return int(m_notes.size()); }
    bool adding() const { return m_adding; }
    QString error() const { return m_error; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    /// Reads the list; a failure shows as `failed`, never thrown.
    QCoro::Task<> loadNotes();
    /// Sends a note, then reads the list. Throws what the request threw.
    QCoro::Task<> addNote(QString text);
    /// Deletes a note, then reads the list. Throws what the request threw.
    QCoro::Task<> deleteNote(QString noteId);

    Q_INVOKABLE void reload();
    /// The composer's "Add note": trimmed; nothing for an empty or too long text or while an
    /// add runs. True when the note was sent (the composer then empties).
    Q_INVOKABLE void add(const QString &typed);
    Q_INVOKABLE void remove(const QString &noteId);

Q_SIGNALS:
    void callIdChanged();
    void sessionChanged();
    void zoneChanged();
    void failedChanged();
    void countChanged();
    void addingChanged();
    void errorChanged();
    /// A note was added: the composer empties.
    void added();

private:
    void setFailed(bool failed);
    void setError(const QString &error);

    QString m_callId;
    QPointer<QuorvelSession> m_session;
    QTimeZone m_zone = QTimeZone::systemTimeZone();
    QList<CallNote> m_notes;
    bool m_failed = false;
    bool m_adding = false;
    QString m_error;
};

} // namespace ostrane
