#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

namespace ostrane {

class BundleInfo;
class QuorvelSession;

/// Delivers the application's crash reports: the files the crash handler left in the reports
/// folder that are newer than the mark "crashReportsSentUpTo", oldest first, at most five per
/// run, each as POST app-crashes with the session's token. Silent: nothing is shown or logged.
///
/// The mark moves to each file's time once the file is handled (delivered, refused for good by
/// the server, or unreadable), and the handled file is removed. A server error (500 or above),
/// a request the server asks to repeat later (408, 429), a network failure or a cancellation
/// stops the run and keeps that file for a later run. Runs never overlap: a run asked for while
/// one is under way follows it, so no report is ever sent twice. Main thread.
class CrashReports : public QObject
{
    Q_OBJECT

public:
    struct Setup {
        /// Where the crash handler writes.
        QString folder;
        /// The prefix of the report files (the bundle's executable name).
        QString executable;
        QString bundleID;
        /// The current time (the first run's mark).
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
    };

    static constexpr int kPerRun = 5;
    static constexpr auto kMarkKey = "crashReportsSentUpTo";

    explicit CrashReports(Setup setup, QObject *parent = nullptr);

    /// The application's reports: its bundle identifier and executable name, its folder.
    static Setup forBundle(const BundleInfo &bundle);

    /// One delivery run with this session; never fails.
    QCoro::Task<> send(QPointer<QuorvelSession> session);

    /// Whether a run is under way.
    bool running() const { return m_running; }

private:
    QCoro::Task<> runOnce(QPointer<QuorvelSession> session);

    Setup m_setup;
    bool m_running = false;
    QPointer<QuorvelSession> m_next;
    bool m_again = false;
};

} // namespace ostrane
