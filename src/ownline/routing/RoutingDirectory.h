#pragma once

#include "foundation/records/QuorvelUser.h"
#include "ownline/routing/RoutingNames.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <QCoro/QCoroTask>

#include <optional>
#include <utility>

namespace ostrane {

class QuorvelSession;

/// The account's routing targets of the kinds a screen asks for, each list read once from the
/// server; a directory is never refreshed in place (the own-line store makes a new one at every
/// settings load). Main thread.
class RoutingDirectory : public QObject
{
    Q_OBJECT

public:
    explicit RoutingDirectory(QuorvelSession *session, QObject *parent = nullptr);

    const RoutingNames &names() const { return m_names; }
    const QSet<TargetKind> &loaded() const { return m_loaded; }
    /// The text of the latest failed read among the kinds still unread; none once each kind
    /// that failed has been read. Another kind's success leaves it, so that what the directory
    /// reports after a load does not depend on the order in which the lists arrive.
    const std::optional<QString> &error() const { return m_error; }

    /// Reads the lists of the requested kinds that the account may see and that are neither
    /// read nor being read, all at once; returns when every read of those kinds (also one
    /// another caller started) has ended. Never throws: failures land in error().
    QCoro::Task<> load(QList<TargetKind> kinds);

    /// Whether the signed-in account may read the list of the kind at all.
    static bool mayRead(TargetKind kind, const QuorvelUser &user);

Q_SIGNALS:
    void namesChanged();
    void errorChanged();
    /// One kind's read has ended, either way.
    void readFinished();

private:
    QCoro::Task<> read(TargetKind kind, QPointer<QuorvelSession> session);
    void noteOutcome(TargetKind kind, std::optional<QString> failure);
    void setError(std::optional<QString> error);

    QPointer<QuorvelSession> m_session;
    RoutingNames m_names;
    QSet<TargetKind> m_loaded;
    QSet<TargetKind> m_loading;
    QList<std::pair<TargetKind, QString>> m_failures; // unread kinds with their error, oldest first
    std::optional<QString> m_error;
};

} // namespace ostrane
