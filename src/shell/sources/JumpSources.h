#pragma once

#include "dialer/entries/DialerEntry.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>

namespace ostrane {

class QuorvelSession;

/// A text thread as the quick jump searches it.
struct JumpThread {
    QString id;
    /// The participants' numbers as the server sends them.
    QStringList participants;
    /// The display name of each participant, in the same order.
    QStringList names;
    /// The names joined with ", ".
    QString title;
    /// The last message's preview.
    QString preview;
    bool operator==(const JumpThread &) const = default;
};

/// What the quick jump finds beyond numbers and sections: the dialer's matches (recent calls,
/// coworkers, contacts, ring groups, star codes) and the text threads. The dialer lists and
/// the messaging store fill it. Main thread.
class JumpSources : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("implemented by the dialer lists and the messaging store")

public:
    using QObject::QObject;

    /// The dialer's matches for the text, at most `limit`, in its own order.
    virtual QList<Dialer::Entry> matches(const QString &text, int limit) const = 0;
    /// The current threads, in the store's order.
    virtual QList<JumpThread> threads() const = 0;
    /// Loads what the matches draw from (once); `lineNumber` is this computer's line, when known.
    virtual QCoro::Task<> load(QuorvelSession *session, std::optional<QString> lineNumber) = 0;

Q_SIGNALS:
    /// The matches or the threads changed.
    void changed();
};

} // namespace ostrane
