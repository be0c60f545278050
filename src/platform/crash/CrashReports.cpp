/*
 * Sends waiting crash files to the server one after another and records progress as a single time
 * in QSettings. send() lets one run proceed at a time and folds requests made meanwhile into a
 * follow-up run; runOnce() does the work of one run. Both are coroutines, so this object or the
 * session can vanish at a co_await, which is why each is held by a QPointer and tested again
 * afterwards.
 */
#include "platform/crash/CrashReports.h"

#include "platform/crash/CrashHandler.h"
#include "platform/crash/CrashReport.h"

#include "foundation/api/APIError.h"
#include "foundation/core/BundleInfo.h"
#include "foundation/core/Errors.h"
#include "foundation/session/QuorvelSession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>

namespace ostrane {

namespace {

/// Whether a failed delivery counts the file as handled: the server refused it for good.
bool refusedForGood(int status)
{
    // For example, 404 is final, while 408, 429 and 503 leave the file for a later run.
    return status <= 499 && status != 408 && status != 429;
}

} // namespace

CrashReports::CrashReports(Setup setup, QObject *parent)
    : QObject(parent)
    , m_setup(std::move(setup))
{
}

CrashReports::Setup CrashReports::forBundle(const BundleInfo &bundle)
{
    const QString bundleID = bundle.text(QStringLiteral("CFBundleIdentifier"));
    // The clock is not set here, so it stays the default current UTC time.
    return Setup{
        .folder = CrashHandler::folderFor(bundleID), .executable = bundle.executableName(), .bundleID = bundleID};
}

QCoro::Task<> CrashReports::send(QPointer<QuorvelSession> session)
{
    // Several calls during a run leave just one follow-up, which uses the session of the latest
    // call.
    if (m_running) {
        // The run under way reads the mark this one would read; it runs again when it ends.
        m_next = session;
        m_again = true;
        co_return;
    }
    QPointer self(this);
    m_running = true;
    co_await runOnce(session);
    // self is tested before m_again because the object may have been destroyed during the run. The
    // flag is cleared before the next run starts, so a call arriving during that run is noticed
    // again.
    while (self && m_again) {
        m_again = false;
        co_await runOnce(m_next);
    }
    if (self)
        m_running = false;
}

QCoro::Task<> CrashReports::runOnce(QPointer<QuorvelSession> session)
{
    QPointer self(this);
    QSettings settings;
    const QVariant mark = settings.value(QLatin1String(kMarkKey));
    // A stored value of another type counts as no mark. This comes before the session check, so
    // even a first run without a session sets the mark.
    if (mark.typeId() != QMetaType::QDateTime || !mark.toDateTime().isValid()) {
        // The first run: what lies in the folder now is never sent.
        settings.setValue(QLatin1String(kMarkKey), m_setup.now());
        co_return;
    }
    if (m_setup.bundleID.isEmpty() || m_setup.executable.isEmpty() || !session)
        co_return;
    const QDateTime sentUpTo = mark.toDateTime();

    QFileInfoList entries = QDir(m_setup.folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [this, &sentUpTo](const QFileInfo &entry) {
                                     const QDateTime modified = entry.lastModified();
                                     return entry.suffix() != u"ips" || !entry.fileName().startsWith(m_setup.executable)
                                         || !modified.isValid() || modified <= sentUpTo;
                                 }),
                  entries.end());
    // Oldest first is required, since the mark is one time: handling a newer file first would move
    // it past the older ones. Cutting to kPerRun after the sort leaves the newest files for later.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const QFileInfo &a, const QFileInfo &b) { return a.lastModified() < b.lastModified(); });
    if (entries.size() > kPerRun)
        entries.resize(kPerRun);

    for (const QFileInfo &entry : std::as_const(entries)) {
        const QDateTime modified = entry.lastModified();
        QFile file(entry.filePath());
        // A file that cannot be opened or parsed yields no report; it skips the request and is
        // handled below like a delivered one.
        const std::optional<CrashReport> report = file.open(QIODevice::ReadOnly)
            ? CrashReport::parse(file.readAll(), modified, m_setup.bundleID)
            : std::nullopt;
        file.close();
        if (report) {
            try {
                SessionRequest sent{.path = QStringLiteral("app-crashes"),
                                    .method = QStringLiteral("POST"),
                                    .json = report->uploadBody(),
                                    .answerOutlivesToken = true};
                co_await session->authenticated(std::move(sent));
            } catch (const APIError &error) {
                if (!refusedForGood(error.status()))
                    co_return;
            } catch (...) {
                co_return; // network, cancellation, an unusable server address: a later run
            }
            // The next round reads m_setup, which is gone if the object was destroyed during the
            // request.
            if (!self)
                co_return;
        }
        // Handled: the mark passes it, and the file goes.
        QSettings().setValue(QLatin1String(kMarkKey), modified);
        QFile::remove(entry.filePath());
        // The session may have ended during the request, and the next round would dereference it.
        if (!session)
            co_return;
    }
}

} // namespace ostrane
