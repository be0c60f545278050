#pragma once

#include "support/StubApiServer.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QUrlQuery>

#include <optional>

namespace ostrane::test {

/// The seeded account of the stand-in provider, kept in memory while it runs: the sign-in
/// login and every resource the app reads, by path relative to the API base ("me",
/// "call-history", "tenants/t-1/contacts"), answered in the {"data": …} envelope. A page (an
/// object whose "data" is a list, beside its paging) is the whole answer; one with "paging" is
/// answered a page at a time when asked with "page" and "limit", as the server pages it. A list or a page is a
/// collection: its items are reached by id ("contacts/c-1"), POST adds one, PATCH and PUT change
/// one, DELETE removes it. What the app changes shows on the next read. Texts are sent as
/// multipart forms and come back as the message the thread then holds; a new contact comes back
/// with its revision, time and number ids, its numbers in full international form, and each
/// change of it is its next revision; a number another contact holds is refused with
/// "number_taken", naming that contact; a queue or callback take hands out the caller's number
/// with an admission.
class StandInAccount
{
public:
    /// Reads the account from a JSON file ({"login": {...}, "resources": {...}}). False, with
    /// error() set, when the file is missing or not such an object. The file's "seeded_at" is
    /// the moment its times were written for: every date-time of the resources moves by the
    /// time from then to `now`, so a caller who had waited a minute then has waited a minute
    /// now, and yesterday's calls stay a day old.
    bool load(const QString &file, const QDateTime &now = QDateTime::currentDateTimeUtc());
    /// The same from the file's object.
    bool load(const QJsonObject &root, const QDateTime &now = QDateTime::currentDateTimeUtc());
    QString error() const { return m_error; }

    QString username() const;
    QString password() const;
    /// The session token the account's sign-in hands out.
    QString sessionToken() const;
    QString tenantId() const;

    /// Whether the request carries the session the account's sign-in hands out.
    bool signedIn(const RecordedRequest &request) const;

    /// The answer to one request that no other part of the stand-in took.
    StubResponse answer(const RecordedRequest &request);

    /// The resource at path, or undefined.
    QJsonValue resource(const QString &path) const { return m_resources.value(path); }
    /// Puts an item first in the collection at path (a call that just ended, in the history).
    void prepend(const QString &path, const QJsonObject &item);
    /// Sets fields of the resource or item at path, as a PATCH would.
    void merge(const QString &path, const QJsonObject &fields) { change(path, fields, false); }

    /// Requests of this method and path are carried out, but answered only once released.
    void hold(const QByteArray &method, const QString &path) { m_held.insert(method + ' ' + path.toUtf8()); }
    /// Requests of this method and path are neither carried out nor answered (they never reach
    /// the server's store), until released.
    void stall(const QByteArray &method, const QString &path) { m_stalled.insert(method + ' ' + path.toUtf8()); }
    /// Answers every request from now on (those held or stalled before stay unanswered).
    void release()
    {
        m_held.clear();
        m_stalled.clear();
    }

    /// {"error": {"message": text}} with the status.
    static StubResponse failure(int status, const QString &message, const QString &code = {});

private:
    /// An item of a collection, by its path ("contacts/c-1"): the collection's path and value,
    /// its items, and the item's place among them (-1 when there is none).
    struct Item {
        QString parent;
        QJsonValue collection;
        QJsonArray items;
        qsizetype index = -1;
    };
    Item itemAt(const QString &path) const;

    /// What a signed-in request does, and its answer.
    StubResponse carryOut(const RecordedRequest &request);
    StubResponse signIn(const RecordedRequest &request) const;
    StubResponse read(const QString &path, const QUrlQuery &query) const;
    StubResponse add(const QString &path, const QJsonObject &item);
    StubResponse change(const QString &path, const QJsonObject &fields, bool replace);
    StubResponse remove(const QString &path);
    /// Marks the caller of a past call handled (POST) or takes the mark back (DELETE).
    StubResponse markHandled(const QByteArray &method, const QString &path);
    /// A text sent as a multipart form to a thread ("…/conversations/<id>/messages") or to a
    /// number ("…/messaging/messages"): the message the server keeps, in the thread.
    /// A text repeated under the key of one sent before is not sent again: the first answer comes
    /// back.
    StubResponse sendText(const RecordedRequest &request);
    /// The text of a send, kept in its thread.
    StubResponse textAnswer(const RecordedRequest &request);
    /// POST "…/live-queues/<queue>/callers/<caller>/take" or "…/callback-requests/<id>/take".
    StubResponse take(const QString &path);
    /// A contact's numbers as the server keeps them: each in full international form where it
    /// reads as one, with an id of its own.
    QJsonArray keptNumbers(const QJsonValue &sent);
    /// The refusal of numbers one of which another contact of `contacts` (not `except`) holds:
    /// "number_taken" with that contact and the number's field; none when no number is taken.
    static std::optional<StubResponse> numberTaken(const QJsonArray &contacts, const QJsonValue &sent,
                                                   const QString &except);
    /// The id of the thread with exactly these participants, made when there is none.
    QString threadWith(const QString &messaging, const QString &number, const QString &fromId);

    QJsonObject m_login;
    QJsonObject m_resources;
    QString m_error;
    int m_nextId = 1;
    /// "METHOD path" of the requests whose answers are held.
    QSet<QByteArray> m_held;
    /// "METHOD path" of the requests neither carried out nor answered.
    QSet<QByteArray> m_stalled;
    /// An hour: longer than any test waits.
    static constexpr int kHeldMs = 3600 * 1000;
    /// The answers of the texts sent, by idempotency key.
    QHash<QByteArray, StubResponse> m_sentUnderKey;
};

} // namespace ostrane::test
