#include "foundation/api/AppBuild.h"

#include "foundation/core/BundleInfo.h"

#include <QRegularExpression>

namespace ostrane {

std::optional<QString> appBuildFrom(const QString &bundleVersion)
{
    // Anchored for the whole text: "$" alone would also let a trailing line break through.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("[1-9][0-9]{0,9}")));
    if (!pattern.match(bundleVersion).hasMatch())
        return std::nullopt;
    return QStringLiteral("mac/") + bundleVersion;
}

std::optional<QString> appBuild()
{
    static const std::optional<QString> build = appBuildFrom(BundleInfo::load().bundleVersion());
    return build;
}

} // namespace ostrane
