/*
 * Loads the bundle's keys from a JSON file and answers lookups from that one object. A file that
 * cannot be opened or parsed is logged and leaves the keys missing, so the getters fall back to an
 * empty text or a built-in default.
 */
#include "foundation/core/BundleInfo.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcBundle, "ostrane.foundation.bundle")

namespace ostrane {

BundleInfo BundleInfo::load()
{
    return fromFile(QCoreApplication::applicationDirPath() + QStringLiteral("/ostrane-bundle.json"));
}

BundleInfo BundleInfo::fromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcBundle) << "no bundle information at" << path;
        return BundleInfo();
    }
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject())
        qCWarning(lcBundle) << "bundle information is not a JSON object:" << path;
    // For a list or broken JSON object() is empty, so no early return is needed after the warning.
    return BundleInfo(document.object());
}

BundleInfo::BundleInfo(QJsonObject values)
    : m_values(std::move(values))
{
}

QString BundleInfo::text(const QString &key) const
{
    const QJsonValue v = m_values.value(key);
    // A number such as 12 is not converted and reads as empty.
    return v.isString() ? v.toString() : QString();
}

QString BundleInfo::apiBaseURL() const
{
    return text(QStringLiteral("APIBaseURL")).trimmed();
}

QString BundleInfo::linkDomain() const
{
    const QString value = text(QStringLiteral("LinkDomain"));
    return value.isEmpty() ? defaultLinkDomain() : value;
}

QString BundleInfo::reverseDomain() const
{
    const QString value = text(QStringLiteral("OstraneNamespace"));
    return value.isEmpty() ? QStringLiteral("app.ostrane") : value;
}

} // namespace ostrane
