#pragma once

#include "foundation/api/JSONValue.h"
#include "messaging/records/SavedReply.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <optional>

namespace ostrane {

class QuorvelSession;

/// The account's saved replies: named texts kept on the server for reuse in replies, listed in
/// the server's order. The list changes only after the server agreed: a write is shown by
/// reading the list again, a deletion by removing the entries of its id. Without a session (or
/// a signed-in user) nothing is sent and nothing is reported; a list read before the last
/// `reset` is dropped. The operations throw the request's error. Main thread.
class SavedReplies : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~SavedReplies() override;

    const QList<SavedReply> &list() const { return m_list; }

    /// The session whose account the replies belong to.
    void setSession(QuorvelSession *session) { m_session = session; }
    /// No session, an empty list, and every list read still out dropped.
    void reset();

    /// Reads the list.
    QCoro::Task<> load();
    /// Creates (no id) or updates a saved reply, then reads the list again. The write counts
    /// once the server took it: a failed re-read is returned as a note, not thrown.
    QCoro::Task<std::optional<QString>> save(std::optional<QString> id, QString name, QString body);
    /// Deletes a saved reply; every entry of its id leaves the list.
    QCoro::Task<> remove(QString id);

Q_SIGNALS:
    void changed();

private:
    void setList(QList<SavedReply> list);
    /// One request to "saved-replies" + `subPath`; none when no session could send it.
    QCoro::Task<std::optional<QByteArray>> send(QString subPath, QString method,
                                                std::optional<JSONObject> body = std::nullopt);

    QPointer<QuorvelSession> m_session;
    QList<SavedReply> m_list;
    quint64 m_generation = 0;
};

} // namespace ostrane
