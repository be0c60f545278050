/*
 * Keeps a single declined call id with its expiry in the settings, as one map under one key. Since
 * remember writes both values together, a mark cannot pair one call's id with another's expiry.
 */
#include "coordinator/offers/DeclineMark.h"

#include <QVariantMap>

namespace ostrane::coordinator::DeclineMark {

namespace {

const QString callIdKey = QStringLiteral("call_id");
const QString untilKey = QStringLiteral("until");

// Accepts several numeric types, because a settings backend need not return the type that was
// written.
bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

} // namespace

void remember(QSettings &settings, const QString &callId, double now)
{
    settings.setValue(QLatin1StringView(key), QVariantMap{{callIdKey, callId}, {untilKey, now + lifetime}});
}

std::optional<QString> read(const QSettings &settings, double now)
{
    const QVariant stored = settings.value(QLatin1StringView(key));
    if (stored.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap mark = stored.toMap();
    const QVariant callId = mark.value(callIdKey);
    const QVariant until = mark.value(untilKey);
    // A mark made at 1000 ends at 1200: valid at 1199, expired at 1200. The negated comparison
    // also rejects NaN.
    if (callId.typeId() != QMetaType::QString || !isNumber(until) || !(until.toDouble() > now))
        return std::nullopt;
    return callId.toString();
}

void remove(QSettings &settings)
{
    settings.remove(QLatin1StringView(key));
}

} // namespace ostrane::coordinator::DeclineMark
