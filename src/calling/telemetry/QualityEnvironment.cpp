/*
 * Gathers the application and machine facts of a quality report from the bundle's values, QSysInfo
 * and the firmware's product name. `fromBundle` does the filling, and `current` feeds it the
 * loaded bundle. The raw model bytes pass through `modelFromBytes`, which opens no file itself. A
 * bundle value or model that can't be had stays an empty optional and doesn't stop the rest.
 */
#include "calling/telemetry/QualityEnvironment.h"

#include "foundation/core/BundleInfo.h"
#include "foundation/core/FirstCharacters.h"

#include <QFile>
#include <QSysInfo>

namespace ostrane {

namespace {

// The desktop's counterpart of the hardware model: the product name the firmware reports.
constexpr auto modelFile = "/sys/devices/virtual/dmi/id/product_name";

std::optional<QString> bundleText(const BundleInfo &bundle, const QString &key)
{
    const QJsonValue value = bundle.value(key);
    // A number or other non-string value counts as missing; it is not converted.
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<QString> readDeviceModel()
{
    QFile file(QString::fromLatin1(modelFile));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QualityEnvironment::modelFromBytes(file.read(4096));
}

} // namespace

QualityEnvironment QualityEnvironment::current()
{
    return fromBundle(BundleInfo::load());
}

QualityEnvironment QualityEnvironment::fromBundle(const BundleInfo &bundle)
{
    QualityEnvironment environment;
    environment.app = bundleText(bundle, QStringLiteral("CFBundleShortVersionString"));
    environment.build = bundleText(bundle, QStringLiteral("CFBundleVersion"));
    environment.os = QStringLiteral("%1 %2 (%3 %4)")
                         .arg(QSysInfo::productType(), QSysInfo::productVersion(), QSysInfo::kernelType(),
                              QSysInfo::kernelVersion());
    environment.device = deviceModel();
    return environment;
}

std::optional<QString> QualityEnvironment::deviceModel()
{
    static const std::optional<QString> model = readDeviceModel();
    return model;
}

std::optional<QString> QualityEnvironment::modelFromBytes(const QByteArray &raw)
{
    const qsizetype zero = raw.indexOf('\0');
    QString text = QString::fromUtf8(zero < 0 ? raw : raw.left(zero));
    // The cut at the zero byte comes first, so a line break before it is now at the end: "ABC", a
    // line break, a zero byte and "xyz" give "ABC".
    while (text.endsWith(u'\n') || text.endsWith(u'\r'))
        text.chop(1);
    if (text.isEmpty())
        return std::nullopt;
    return firstCharacters(text, 64);
}

} // namespace ostrane
