/*
 * Carries update advice from reply headers to property signals and saved settings. Reading the
 * headers touches no instance state; applying the result then drops a repeat, or replaces the
 * verdict, signals and stores it, in that order. A new instance takes the saved entry back only
 * when it was stored under its own build. Banner visibility is computed from the verdict and the
 * later flag, so a change to either compares it before and after.
 */
#include "foundation/api/AppUpdate.h"

#include "foundation/api/AppBuild.h"
#include "foundation/api/UriReference.h"
#include "foundation/core/AssignIfChanged.h"

#include <QCoreApplication>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAppUpdate, "ostrane.foundation.appupdate")

namespace ostrane {

using Strength = AppUpdate::Strength;
OSTRANE_JSON_ENUM(Strength, none, recommended, required)

namespace {

const QString kDefaultsKey = QStringLiteral("appUpdate");

/// The stored form of a verdict.
struct KeptVerdict {
    Strength strength = Strength::none;
    std::optional<QString> note;
    // Kept as text, so the https check runs again when the entry is read back.
    std::optional<QString> link;
};
OSTRANE_JSON_RECORD(KeptVerdict, strength, note, link)

struct Kept {
    QString build;
    KeptVerdict verdict;
};
OSTRANE_JSON_RECORD(Kept, build, verdict)

/// An https URL with a host, or none.
std::optional<QUrl> secureLink(const QString &text)
{
    const std::optional<UriReference> parts = UriReference::split(text);
    if (!parts || parts->scheme != u"https" || parts->host.isEmpty())
        return std::nullopt;
    // StrictMode makes malformed text invalid, where Qt's default mode would try to repair it.
    QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

} // namespace

AppUpdate::AppUpdate(std::optional<QString> build, std::unique_ptr<QSettings> defaults, QObject *parent)
    : QObject(parent)
    , m_build(std::move(build))
    , m_defaults(std::move(defaults))
{
    // Without a build nothing is read back, matching store(), so a verdict then lasts for this run
    // only.
    if (!m_build)
        return;
    const QByteArray bytes = m_defaults->value(kDefaultsKey).toByteArray();
    if (bytes.isEmpty())
        return;
    try {
        const Kept kept = json::decodeBytes<Kept>(bytes);
        // An entry kept for "mac/41" is ignored by "mac/42" and stays in the settings until a
        // changed verdict overwrites it.
        if (kept.build != *m_build)
            return;
        std::optional<QUrl> link;
        if (kept.verdict.link) {
            link = secureLink(*kept.verdict.link);
            // A bad stored link discards the whole entry; in a reply's headers it costs only the
            // link.
            if (!link)
                return;
        }
        m_verdict = Verdict{kept.verdict.strength, kept.verdict.note, link};
    } catch (const DecodeError &) {
        // An unreadable entry leaves the default verdict; it is replaced by the next change.
    }
}

AppUpdate::~AppUpdate() = default;

AppUpdate *AppUpdate::shared()
{
    static QPointer<AppUpdate> instance;
    if (!instance)
        instance = new AppUpdate(appBuild(), std::make_unique<QSettings>(), QCoreApplication::instance());
    return instance;
}

std::optional<AppUpdate::Verdict> AppUpdate::readVerdict(const ReplyHeaders &headers)
{
    const std::optional<QByteArray> value = headers.value("X-App-Update");
    if (!value)
        return std::nullopt;
    // Unknown text gives no verdict at all, which is different from a verdict of none: the caller
    // has nothing to apply.
    const std::optional<Strength> strength = json::enumFromText<Strength>(QString::fromLatin1(*value));
    if (!strength)
        return std::nullopt;
    Verdict verdict{*strength, headers.decodedText("X-App-Update-Note"), std::nullopt};
    if (const std::optional<QByteArray> link = headers.value("X-App-Update-Link"))
        verdict.link = secureLink(QString::fromLatin1(*link));
    return verdict;
}

void AppUpdate::apply(const Verdict &verdict)
{
    if (verdict == m_verdict)
        return;
    setVerdict(verdict);
    store();
}

void AppUpdate::setVerdict(const Verdict &verdict)
{
    // Taken before the assignment because showsBanner() reads m_verdict. With later unset,
    // recommended to required hides the banner and signals; none to required leaves it hidden and
    // does not.
    const bool showed = showsBanner();
    m_verdict = verdict;
    Q_EMIT verdictChanged();
    if (showed != showsBanner())
        Q_EMIT showsBannerChanged();
}

void AppUpdate::setLater(bool later)
{
    const bool showed = showsBanner();
    if (!assignIfChanged(m_later, later))
        return;
    Q_EMIT laterChanged();
    if (showed != showsBanner())
        Q_EMIT showsBannerChanged();
}

void AppUpdate::store()
{
    if (!m_build)
        return;
    KeptVerdict kept{m_verdict.strength, m_verdict.note, std::nullopt};
    if (m_verdict.link)
        kept.link = m_verdict.link->toString(QUrl::FullyEncoded);
    // Build and verdict go under one key as a single value, so advice is never paired with another
    // build's name.
    m_defaults->setValue(kDefaultsKey, json::encodeBytes(Kept{*m_build, kept}));
    m_defaults->sync();
    qCDebug(lcAppUpdate) << "kept update advice" << json::enumText(m_verdict.strength) << "for" << *m_build;
}

} // namespace ostrane
