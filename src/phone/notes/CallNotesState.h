#pragma once

#include "coordinator/MacCallCoordinator.h"
#include "history/records/CallNote.h"
#include "phone/notes/CallNoteCardsModel.h"

#include <QPointer>
#include <QTimeZone>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

namespace ostrane {

/// The shared notes of the call on the call screen, read through the coordinator when the call
/// is set (a failed read keeps what is shown and says nothing) and read again after a note has
/// been added. One add at a time; a failed add keeps the draft and says why. Main thread.
class CallNotesState : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(ostrane::MacCallCoordinator *coordinator READ coordinator WRITE setCoordinator NOTIFY coordinatorChanged)
    Q_PROPERTY(QString callId READ callId WRITE setCallId NOTIFY callIdChanged)
    /// The account's zone for the bylines; this computer's while empty or unknown.
    Q_PROPERTY(QString zone READ zoneId WRITE setZoneId NOTIFY zoneChanged)
    Q_PROPERTY(ostrane::CallNoteCardsModel *cards READ cards CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(bool adding READ adding NOTIFY addingChanged)
    /// Why the last add failed; empty otherwise.
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)

public:
    explicit CallNotesState(QObject *parent = nullptr);
    ~CallNotesState() override;

    MacCallCoordinator *coordinator() const { return m_coordinator; }
    void setCoordinator(MacCallCoordinator *coordinator);
    QString callId() const { return m_callId; }
    void setCallId(const QString &callId);
    QString zoneId() const { return QString::fromUtf8(m_zone.id()); }
    void setZoneId(const QString &zone);
    CallNoteCardsModel *cards() { return &m_cards; }
    int count() const { return m_cards.rowCount(); }
    bool adding() const { return m_adding; }
    QString error() const { return m_error; }

    /// "0 / 2,000" for the draft as it would be sent.
    Q_INVOKABLE QString counter(const QString &draft) const { return NoteDraft::of(draft).counter(); }
    Q_INVOKABLE bool tooLong(const QString &draft) const { return NoteDraft::of(draft).tooLong(); }
    /// The add button works: a trimmed draft of 1 to 2000 characters, and no add on its way.
    Q_INVOKABLE bool canAdd(const QString &draft) const { return !m_adding && NoteDraft::of(draft).sendable(); }
    /// Adds the trimmed draft when canAdd; `added` follows once the server has it.
    Q_INVOKABLE void add(const QString &draft);
    Q_INVOKABLE void reload();

Q_SIGNALS:
    void coordinatorChanged();
    void callIdChanged();
    void zoneChanged();
    void countChanged();
    void addingChanged();
    void errorChanged();
    /// The note reached the server: the composer empties.
    void added();

private:
    QCoro::Task<> readNotes();
    void showNotes();
    void setAdding(bool adding);
    void setError(const QString &error);

    QPointer<MacCallCoordinator> m_coordinator;
    QString m_callId;
    QTimeZone m_zone = QTimeZone::systemTimeZone();
    QList<CallNote> m_notes;
    CallNoteCardsModel m_cards;
    bool m_adding = false;
    QString m_error;
};

} // namespace ostrane
