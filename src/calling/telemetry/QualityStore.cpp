/*
 * Keeps reports in files and lets the outcome of each hang-up request decide whether its file goes
 * or stays. `save` belongs before `upload`, which settles the file of the same call. `sweep` later
 * walks the folder and sends what is due through the same `deliver`, which removes the file on
 * success, on a final refusal or when the requests are used up. The request count and waiting time
 * live in the file, so they outlast the process.
 */
#include "calling/telemetry/QualityStore.h"

#include "calling/telemetry/CallClock.h"
#include "foundation/api/APIError.h"
#include "foundation/core/BundleInfo.h"
#include "foundation/json/OrderedJson.h"
#include "foundation/json/UuidCodec.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>

Q_LOGGING_CATEGORY(lcCallQuality, "ostrane.calling.call-quality")

namespace ostrane {

namespace {

const QString fileSuffix = QStringLiteral(".json");

/// A name that stays one entry of its folder: no separator, not "." or "..".
bool isPlainName(const QString &name)
{
    return !name.isEmpty() && name != u"."_qs && name != u".."_qs && !name.contains(u'/') && !name.contains(u'\\')
        && !name.contains(QChar(0));
}

/// The file of a call: its lower-cased id and ".json". Nothing for an id that would not stay
/// inside the folder.
std::optional<QString> fileNameOf(const QString &callId)
{
    const QString name = callId.toLower() + fileSuffix;
    // Both checks are needed: an empty id would give ".json" and "." would give "..json", which
    // pass as names although the ids do not.
    if (!isPlainName(callId) || !isPlainName(name))
        return std::nullopt;
    return name;
}

bool isUuidText(const QString &text)
{
    try {
        json::decode<QUuid>(QJsonValue(text));
        return true;
    } catch (const DecodeError &) {
        return false;
    }
}

} // namespace

QualityStore::QualityStore(QString directory, WallClock now, QObject *parent)
    : QObject(parent)
    , m_directory(std::move(directory))
    , m_now(now ? std::move(now) : WallClock(wallClockSeconds))
{
}

QString QualityStore::defaultDirectory()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::tempPath();
    QString identifier = BundleInfo::load().text(QStringLiteral("CFBundleIdentifier"));
    if (!isPlainName(identifier))
        identifier = QStringLiteral("Dunmarra");
    return QDir(base).filePath(identifier + u"/call-quality"_qs);
}

void QualityStore::save(const QString &callId, const QString &endpointId, const CallQuality &report)
{
    // The request made at hang-up is counted in advance, so `upload` doesn't raise the number.
    const Entry entry{.call_id = callId, .endpoint_id = endpointId, .quality = report, .posts = 1, .at = m_now()};
    const auto fileName = fileNameOf(callId);
    const auto failure = fileName ? write(*fileName, entry) : std::optional(u"not a call id"_qs);
    if (failure)
        qCCritical(lcCallQuality, "Call quality not stored for %s: %s", qUtf8Printable(callId),
                   qUtf8Printable(*failure));
}

std::optional<QString> QualityStore::write(const QString &fileName, const Entry &entry) const
{
    if (!QDir().mkpath(m_directory))
        return QStringLiteral("the folder could not be made");
    QSaveFile file(QDir(m_directory).filePath(fileName));
    // Nothing replaces an earlier file until `commit` succeeds; a failure before it leaves the old
    // content in place.
    if (!file.open(QIODevice::WriteOnly) || file.write(json::encodeOrderedBytes(entry)) < 0 || !file.commit())
        return file.errorString();
    return std::nullopt;
}

void QualityStore::remove(const QString &fileName) const
{
    QFile::remove(QDir(m_directory).filePath(fileName));
}

std::optional<QualityStore::Entry> QualityStore::read(const QString &fileName) const
{
    QFile file(QDir(m_directory).filePath(fileName));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    try {
        return json::decodeBytes<Entry>(file.readAll());
    } catch (const DecodeError &) {
        return std::nullopt;
    }
}

QList<QualityStore::StoredEntry> QualityStore::list() const
{
    // Every entry stays tied to the file it was read from: the names are compared as the file
    // system keeps them, and nothing in a file's content can name another file.
    QList<StoredEntry> entries;
    // Hidden entries are included because a call id may begin with a dot, and then its file name
    // does too.
    const QStringList names = QDir(m_directory).entryList(QDir::Files | QDir::Hidden, QDir::Unsorted);
    for (const QString &name : names) {
        if (!name.endsWith(fileSuffix))
            continue;
        if (auto entry = read(name))
            entries.append({name, std::move(*entry)});
    }
    return entries;
}

QCoro::Task<> QualityStore::upload(APIClient client, QUuid callId, std::optional<CallQuality> report)
{
    // A UUID's text is always a plain name.
    co_await deliver(std::move(client), callId, std::move(report), fileNameOf(json::uuidText(callId)).value());
}

QCoro::Task<> QualityStore::deliver(APIClient client, QUuid callId, std::optional<CallQuality> report, QString fileName)
{
    // The store may be destroyed while the request is under way; after the await, members are used
    // only once this pointer has been checked.
    QPointer self(this);
    APIRequest request{.path = u"calls/"_qs + json::uuidText(callId) + u"/hangup"_qs, .method = u"POST"_qs};
    if (report) {
        try {
            const JSONValue quality = JSONValue::fromJson(json::parse(json::encodeOrderedBytes(*report)));
            request.json = JSONObject{{u"quality"_qs, quality}};
        } catch (const DecodeError &) {
            // Sent without a body.
        }
    }
    std::optional<int> status;
    std::optional<qint64> retryAfter;
    try {
        co_await client.request(std::move(request));
        if (self)
            remove(fileName);
        co_return;
    } catch (const APIError &error) {
        status = error.status();
        retryAfter = error.retryAfter();
    } catch (const std::exception &error) {
        qCInfo(lcCallQuality) << "Hang-up request not delivered:" << error.what();
    }
    if (!self)
        co_return;
    // A client error is final except 401, 408 and 429, which may pass on a later try. Server
    // errors and requests that ended without a status also go on below.
    if (status && *status >= 400 && *status <= 499 && *status != 401 && *status != 408 && *status != 429) {
        remove(fileName); // refused for good
        co_return;
    }
    // Read afresh, because the request count is in the file and not passed in. Without a readable
    // file there is nothing to count or postpone.
    auto entry = read(fileName);
    if (!entry)
        co_return;
    if (entry->posts >= 3) {
        remove(fileName); // the third request has failed
        co_return;
    }
    if (status == 429) {
        // The waiting time runs from now, 60 s when the server gave none: after a refusal at 1000,
        // sweeps skip the entry until 1060.
        entry->not_before = m_now() + double(retryAfter.value_or(60));
        write(fileName, *entry);
    }
    // Any other failure leaves the file for a later sweep.
}

QCoro::Task<> QualityStore::sweep(APIClient client, QString endpointId)
{
    if (m_sweeping)
        co_return;
    // Set before the first suspension, so a second sweep started meanwhile turns back and the two
    // can't send the same entry.
    m_sweeping = true;
    QPointer self(this);
    const QList<StoredEntry> entries = list();
    for (StoredEntry stored : entries) {
        Entry &entry = stored.entry;
        // The id is checked here because `QUuid::fromString` further down would turn bad text into
        // a null id without an error.
        if (!isUuidText(entry.call_id) || entry.endpoint_id.compare(endpointId, Qt::CaseInsensitive) != 0) {
            // Reports of another registration of this machine are never sent.
            remove(stored.fileName);
            continue;
        }
        if (entry.not_before && *entry.not_before > m_now())
            continue;
        // Counted and stored before sending, so a quit during the request doesn't lose the count
        // and `deliver` reads the new number. A saved 1 becomes 2 in the first sweep and 3 in the
        // second, whose failure removes the file.
        ++entry.posts;
        write(stored.fileName, entry);
        co_await deliver(client, QUuid::fromString(entry.call_id), entry.quality, stored.fileName);
        // Not even the sweeping flag may be touched once the store is gone.
        if (!self)
            co_return;
    }
    m_sweeping = false;
}

} // namespace ostrane
