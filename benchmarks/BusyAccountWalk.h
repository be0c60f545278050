#pragma once

#include "support/app/AccessibleTree.h"
#include "support/app/AppProcess.h"
#include "support/app/StandInProcess.h"
#include "support/standin/BusyAccount.h"

#include "foundation/keychain/KeychainStore.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace ostrane::test {

/// Runs the event loop until `done` holds or `timeoutMs` have passed, asleep until each next
/// event (the processes' output, the display's, the deadline's own timer) rather than spinning.
bool waitUntil(const std::function<bool()> &done, int timeoutMs);

/// The real app signed in to the stand-in provider's busy account (`ostrane-stand-in serve
/// --busy`): the stand-in started, a session saved in the desktop's Secret Service under a
/// namespace of the run's own, the app started against it and its main window found; and the
/// steps a person takes through it, each failing loudly when it did not happen. Benchmarks of
/// the whole app use it; they need an X display with xdotool, a session bus with an
/// accessibility bus and a Secret Service (scripts/benchmark.sh provides them).
class BusyAccountWalk
{
public:
    static constexpr int kCallsPageSize = 50;

    /// `what` names the benchmark in its messages.
    BusyAccountWalk(const QString &what, const QString &app, const QString &standIn);
    ~BusyAccountWalk();

    /// Starts the stand-in and the app with `environment` added; false (and said why) when the
    /// window did not come up signed in.
    bool start(const QStringList &environment);
    /// Stops the app and takes the run's session out of the Secret Service.
    void stop();

    bool failed() const { return m_failed; }
    void fail(const QString &why);
    const BusyAccount &busy() const { return m_busy; }
    StandInProcess &standIn() { return m_standIn; }
    AppProcess &app() { return *m_app; }
    /// The window's controls, once start() succeeded.
    AccessibleTree &controls() { return *m_controls; }

    /// Waits until the stand-in has answered nothing for `quietMs`.
    void quiet(int quietMs = 1500);
    void press(const QString &keys);
    /// Waits for a request of the app whose line starts with `prefix`, after line `from`.
    void asked(const QString &prefix, qsizetype from);
    /// Waits until the window shows a control whose name contains one of `names`.
    AccessibleTree::Element shows(const QStringList &names, const QString &what);
    /// Clicks the middle of the control whose name starts with `name`, once it shows.
    void click(const QString &name, const QString &what);
    /// Turns calling on for this computer through the Phone screen's "Set up…" sheet (its 911
    /// acknowledgement ticked), then waits until the app has read the calls offered to it.
    void turnOnCalling();
    /// Opens the Calls section and scrolls its list to the oldest call, every page loaded; the
    /// time that took, in milliseconds.
    qint64 scrollCallsToTheEnd();
    /// Drags of the call list's scroll bar.
    int drags() const { return m_drags; }
    /// Presses `keys`, waits for the app to ask for `request` (unless empty) and to show one of
    /// `shown` (unless empty), then for the stand-in to go quiet.
    void visit(const QString &keys, const QString &request, const QStringList &shown, const QString &what);
    quint64 window() const { return m_window; }

private:
    /// The highest page of the call history the Calls screen asked for.
    int lastCallsPage();
    void dragCallsToTheEnd(int pages, const AccessibleTree::Element &row);

    QString m_what;
    BusyAccount m_busy;
    StandInProcess m_standIn;
    QString m_appPath;
    std::unique_ptr<AppProcess> m_app;
    std::shared_ptr<KeychainStore> m_keychain;
    KeychainItem m_item;
    bool m_saved = false;
    quint64 m_window = 0;
    std::unique_ptr<AccessibleTree> m_controls;
    bool m_failed = false;
    qsizetype m_linesRead = 0;
    int m_lastCallsPage = 0;
    int m_drags = 0;
};

/// `count` texts, the one of each number from 0 on.
QStringList names(int count, const std::function<QString(int)> &name);

} // namespace ostrane::test
