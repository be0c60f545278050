#pragma once

#include <QJsonObject>
#include <QString>

namespace ostrane {

/// The application bundle's information keys (APIBaseURL, LinkDomain, CFBundleVersion,
/// CFBundleShortVersionString, CFBundleExecutable, CFBundleIdentifier, OstraneUpdateFeedURL,
/// OstraneNamespace). They are written at build time
/// into ostrane-bundle.json beside the executable and read from there, so an installed copy
/// with an edited file talks to another server. Nothing in the environment overrides them.
class BundleInfo
{
public:
    /// Reads ostrane-bundle.json in the application's directory; an unreadable file gives no keys.
    static BundleInfo load();
    static BundleInfo fromFile(const QString &path);
    explicit BundleInfo(QJsonObject values = {});

    /// The raw value of a key, or undefined when absent.
    QJsonValue value(const QString &key) const { return m_values.value(key); }
    /// The key's text, or empty when absent or not text.
    QString text(const QString &key) const;

    /// APIBaseURL trimmed of white space and line breaks; empty when missing or not text.
    QString apiBaseURL() const;
    /// The domain of the provider's web site for every link into it: LinkDomain when it is
    /// text and not empty (used as written, blanks included), else defaultLinkDomain().
    QString linkDomain() const;
    static QString defaultLinkDomain() { return QStringLiteral("ostrane.app"); }
    QString bundleVersion() const { return text(QStringLiteral("CFBundleVersion")); }
    QString executableName() const { return text(QStringLiteral("CFBundleExecutable")); }
    /// The maker's reverse-domain namespace that prefixes keychain services and namespaced keys.
    QString reverseDomain() const;

private:
    QJsonObject m_values;
};

} // namespace ostrane
