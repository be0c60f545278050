#pragma once

#include "foundation/records/DirectoryEntry.h"
#include "team/records/CallsChanged.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSet>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace ostrane {

class QuorvelSession;

/// The rest of the company as the Team screen knows it: the coworker directory and the
/// company's calls in progress. Between full reads the calls follow realtime change records
/// that continue exactly from the held version; anything else asks for a full read. Records
/// that arrive while a read is out, or before the first snapshot, wait (at most 50) and are
/// replayed on the snapshot the read brings. One per start of the tenant live hub. Main thread.
class TeamStore : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the tenant live hub")
    Q_PROPERTY(bool peopleFailed READ peopleFailed NOTIFY peopleFailedChanged)
    Q_PROPERTY(bool stale READ stale NOTIFY staleChanged)
    Q_PROPERTY(bool callsStale READ callsStale NOTIFY callsStaleChanged)
    Q_PROPERTY(bool mayListen READ mayListen NOTIFY mayListenChanged)

public:
    /// The most change records kept while waiting for a snapshot.
    static constexpr qsizetype kMaxArriving = 50;

    explicit TeamStore(QObject *parent = nullptr);
    ~TeamStore() override;

    const std::optional<QList<DirectoryEntry>> &people() const { return m_people; }
    bool peopleFailed() const { return m_peopleFailed; }
    const std::optional<ActiveCalls> &calls() const { return m_calls; }
    bool stale() const { return m_stale; }
    bool callsStale() const { return m_callsStale; }
    bool mayListen() const { return m_mayListen; }
    /// Counts the changes of calls(); touchedCalls() tells the last step, from one less.
    quint64 callsSerial() const { return m_callsSerial; }
    /// The ids of the calls the last change of calls() ended, began or changed, when it was one
    /// realtime change record; none when the calls were replaced in any other way. The other
    /// calls are as they were, though the on-a-call list may have changed.
    const std::optional<QSet<QString>> &touchedCalls() const { return m_touched; }

    void setPeople(std::optional<QList<DirectoryEntry>> people);
    void setCalls(std::optional<ActiveCalls> calls);
    void setStale(bool stale);
    void setCallsStale(bool stale);
    void setMayListen(bool mayListen);
    /// Asks for a prompt full read of the calls; the hub installs it.
    void setReadAgain(std::function<void()> readAgain) { m_readAgain = std::move(readAgain); }

    /// GET active-calls under the tenant; the snapshot is adopted with the waiting records
    /// replayed on it. Throws the request's error (calls and waiting records stay).
    QCoro::Task<> readCalls(QuorvelSession *session);
    /// GET extension-directory. Throws the request's error (the held list stays).
    QCoro::Task<> readPeople(QuorvelSession *session);
    /// One realtime change record, as its JSON bytes.
    void receive(const QByteArray &payload);
    /// Stores a freshly read snapshot after replaying the waiting records on it.
    void adoptSnapshot(ActiveCalls snapshot);

    /// The snapshot `state` brought forward by the records in order, by the version rule; none when
    /// only a full read can bring it up to date. Pure.
    static std::optional<ActiveCalls> applyDeltas(ActiveCalls state, const QList<CallsChanged> &records);
    /// The ids of the calls a live record ends, begins or changes. Pure.
    static QSet<QString> touchedBy(const CallsChanged &record);

    /// Change records waiting for a snapshot (tests).
    qsizetype arrivingCount() const { return m_arriving.size(); }

Q_SIGNALS:
    void peopleChanged();
    void peopleFailedChanged();
    void callsChanged();
    void staleChanged();
    void callsStaleChanged();
    void mayListenChanged();

private:
    void readAgain();
    void storeCalls(std::optional<ActiveCalls> calls, std::optional<QSet<QString>> touched);

    std::optional<QList<DirectoryEntry>> m_people;
    bool m_peopleFailed = false;
    std::optional<ActiveCalls> m_calls;
    bool m_stale = false;
    bool m_callsStale = false;
    bool m_mayListen = false;
    quint64 m_callsSerial = 0;
    std::optional<QSet<QString>> m_touched;
    std::function<void()> m_readAgain;
    QList<CallsChanged> m_arriving;
    int m_reading = 0;
};

} // namespace ostrane
