#pragma once

#include "calling/telemetry/CallQuality.h"
#include "foundation/api/APIClient.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace ostrane {

/// Keeps call quality reports on disk until the server has taken them, and delivers them as the
/// body of each call's hang-up request. One JSON file per call, named after the lower-cased call
/// id, in the application's data folder; files survive a quit or a crash. A report gets at most
/// three hang-up requests: the one at hang-up and two sweeps. The application owns one store for
/// the whole run; the coordinator decides when calls end and when to sweep. Main thread only.
class QualityStore final : public QObject
{
    Q_OBJECT

public:
    /// The content of one report file.
    struct Entry {
        QString call_id;
        /// The calling registration of this machine when the report was saved.
        QString endpoint_id;
        CallQuality quality;
        /// Hang-up requests made or under way for this report.
        qint64 posts = 1;
        /// When saved, wall-clock seconds since 1970.
        double at = 0;
        /// No sweep sends the report before this wall-clock time.
        std::optional<double> not_before;
        bool operator==(const Entry &) const = default;
    };
    using WallClock = std::function<double()>;

    explicit QualityStore(QString directory = defaultDirectory(), WallClock now = {}, QObject *parent = nullptr);

    /// <data folder>/<bundle identifier>/call-quality; the temporary folder stands in for a
    /// data folder the system cannot name.
    static QString defaultDirectory();
    QString directory() const { return m_directory; }
    bool isSweeping() const { return m_sweeping; }

    /// Stores a finished report under its call, replacing an earlier one. A failure is logged.
    void save(const QString &callId, const QString &endpointId, const CallQuality &report);
    /// The call's hang-up request, with the report as its body when there is one; settles the
    /// stored file by the outcome. Never fails.
    QCoro::Task<> upload(APIClient client, QUuid callId, std::optional<CallQuality> report);
    /// Sends again what is due of the stored reports of this registration, one after the other.
    /// Returns at once while another sweep runs.
    QCoro::Task<> sweep(APIClient client, QString endpointId);

private:
    struct StoredEntry {
        QString fileName;
        Entry entry;
    };

    QCoro::Task<> deliver(APIClient client, QUuid callId, std::optional<CallQuality> report, QString fileName);
    /// Writes atomically; the error's text when it could not.
    std::optional<QString> write(const QString &fileName, const Entry &entry) const;
    void remove(const QString &fileName) const;
    std::optional<Entry> read(const QString &fileName) const;
    QList<StoredEntry> list() const;

    QString m_directory;
    WallClock m_now;
    bool m_sweeping = false;
};

OSTRANE_JSON_RECORD(QualityStore::Entry, call_id, endpoint_id, quality, posts, at, not_before)

} // namespace ostrane
