/*
 * Holds one call's notes as list rows and sends the reads, additions and deletions behind them.
 * Setting the call id or the session starts a read once both are there; loadNotes() swaps the rows
 * and turns a failure into the failed flag. add() and remove() start detached coroutines around
 * addNote() and deleteNote(), which read the list again after the server accepts the change. Their
 * exceptions end up in the error text, apart from the failed flag. Each coroutine rechecks a
 * QPointer after waiting, since the section may be gone by then.
 */
#include "calls/detail/CallNotesSection.h"

#include "foundation/core/Detach.h"
#include "foundation/core/PathSegment.h"
#include "foundation/core/TextCharacters.h"
#include "foundation/core/UserText.h"

#include <QCoreApplication>

namespace ostrane {

CallNotesSection::CallNotesSection(QObject *parent)
    : KeyedListModel(parent)
{
}

CallNotesSection::~CallNotesSection() = default;

void CallNotesSection::setCallId(const QString &callId)
{
    if (m_callId == callId)
        return;
    m_callId = callId;
    Q_EMIT callIdChanged();
    reload();
}

void CallNotesSection::setSession(QuorvelSession *session)
{
    if (m_session == session)
        return;
    m_session = session;
    Q_EMIT sessionChanged();
    reload();
}

// An id that QTimeZone doesn't know falls back to the system zone, and zoneId() then returns that
// zone's id, not the one passed in. Bylines are worked out in data() from m_zone, so the rows must
// be announced as changed; with no rows there is no last index to name.
void CallNotesSection::setZoneId(const QString &zone)
{
    const QTimeZone named(zone.toUtf8());
    m_zone = named.isValid() ? named : QTimeZone::systemTimeZone();
    if (!m_notes.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_notes.size()) - 1));
    Q_EMIT zoneChanged();
}

bool CallNotesSection::partner() const
{
    const QuorvelUser *user = signedInUser(m_session);
    return user && user->user_type == u"partner";
}

void CallNotesSection::setFailed(bool failed)
{
    if (m_failed == failed)
        return;
    m_failed = failed;
    Q_EMIT failedChanged();
}

void CallNotesSection::setError(const QString &error)
{
    if (m_error == error)
        return;
    m_error = error;
    Q_EMIT errorChanged();
}

// Does nothing until both the session and the call id are set, so the two properties may arrive in
// either order and the second one starts the first read.
void CallNotesSection::reload()
{
    if (!m_session || m_callId.isEmpty())
        return;
    detach(loadNotes());
}

QCoro::Task<> CallNotesSection::loadNotes()
{
    QPointer self(this);
    QList<CallNote> notes;
    try {
        if (!m_session)
            co_return;
        QString path = u"call-history/"_qs + pathSegment(m_callId) + u"/notes"_qs;
        notes = co_await m_session->request<QList<CallNote>>(std::move(path));
    } catch (...) {
        // The rows already held stay in m_notes; only the flag changes, and the next successful
        // read clears it.
        if (self)
            setFailed(true);
        co_return;
    }
    if (!self)
        co_return;
    // Taken before the swap, so countChanged goes out only when the number of notes differs, not
    // on every read.
    const qsizetype count = m_notes.size();
    replaceRows(m_notes, std::move(notes));
    if (m_notes.size() != count)
        Q_EMIT countChanged();
    setFailed(false);
}

QCoro::Task<> CallNotesSection::addNote(QString text)
{
    QPointer self(this);
    QPointer session(m_session);
    if (!session)
        co_return;
    QString path = u"call-history/"_qs + pathSegment(m_callId) + u"/notes"_qs;
    JSONObject body{{QStringLiteral("body"), JSONValue(text)}};
    QString method = QStringLiteral("POST");
    co_await session->request<CallNote>(std::move(path), std::move(method), std::move(body));
    // loadNotes() keeps its own failures, so an exception out of this method means the note was
    // not accepted, never that the reread failed.
    if (self)
        co_await loadNotes();
}

QCoro::Task<> CallNotesSection::deleteNote(QString noteId)
{
    QPointer self(this);
    QPointer session(m_session);
    if (!session)
        co_return;
    SessionRequest sent{.path = u"call-notes/"_qs + pathSegment(noteId), .method = QStringLiteral("DELETE")};
    co_await session->authenticated(std::move(sent));
    if (self)
        co_await loadNotes();
}

void CallNotesSection::add(const QString &typed)
{
    const QString text = typed.trimmed();
    // The limit applies to the number of graphemes, not to QString's UTF-16 units: 2000 pass, 2001
    // are refused.
    if (text.isEmpty() || graphemes(text).size() > longestNote || m_adding || partner())
        return;
    // Set before the coroutine starts, so a second call is turned away until the first has
    // finished, whether it worked or not.
    m_adding = true;
    Q_EMIT addingChanged();
    setError({});
    // Held by the application: a note sent goes on when the pane closes meanwhile.
    auto run = [](QPointer<CallNotesSection> section, QString note) -> QCoro::Task<> {
        QString failure;
        try {
            if (section)
                co_await section->addNote(note);
        } catch (...) {
            failure = userText(std::current_exception()).value_or(QString());
            // An empty text stands for success below, so a failure without words of its own must
            // be given some here.
            if (failure.isEmpty())
                failure = QStringLiteral("The note wasn’t added. Try again.");
        }
        if (!section)
            co_return;
        section->m_adding = false;
        Q_EMIT section->addingChanged();
        section->setError(failure);
        if (failure.isEmpty())
            Q_EMIT section->added();
    };
    // The section and the text go in as parameters because a coroutine copies those into its
    // frame; lambda captures would die with the lambda when this method returns.
    detach(run(QPointer(this), text));
}

void CallNotesSection::remove(const QString &noteId)
{
    setError({});
    auto run = [](QPointer<CallNotesSection> section, QString id) -> QCoro::Task<> {
        try {
            if (section)
                co_await section->deleteNote(id);
        } catch (...) {
            QString failure = userText(std::current_exception()).value_or(QString());
            if (section)
                section->setError(failure.isEmpty() ? QStringLiteral("The note wasn’t deleted.") : failure);
        }
    };
    detach(run(QPointer(this), noteId));
}

int CallNotesSection::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_notes.size());
}

QVariant CallNotesSection::data(const QModelIndex &index, int role) const
{
    // Turns away invalid indexes, rows out of range and child indexes, which the unchecked row
    // access below relies on.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const CallNote &note = m_notes[index.row()];
    switch (role) {
    case IdRole:
        return note.id;
    case Qt::DisplayRole:
    case BodyRole:
        return note.body;
    case BylineRole:
        return note.byline(m_zone);
    case CanDeleteRole:
        return note.can_delete;
    case AuthorRole:
        return note.author_name;
    default:
        return {};
    }
}

QHash<int, QByteArray> CallNotesSection::roleNames() const
{
    return {{IdRole, "noteId"},
            {BodyRole, "body"},
            {BylineRole, "byline"},
            {CanDeleteRole, "canDelete"},
            {AuthorRole, "author"}};
}

} // namespace ostrane
