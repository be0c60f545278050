#include "foundation/dates/DayFormatter.h"

#include <QMutexLocker>

namespace ostrane {

QString DayFormatter::dayString(const QDateTime &instant, const QString &timeZoneId)
{
    const QMutexLocker locker(&m_lock);

    // A known identifier is its own key, so a cached zone is used without loading it again.
    const QByteArray id = timeZoneId.toUtf8();
    auto found = m_zones.constFind(id);
    if (found == m_zones.constEnd()) {
        // Qt reads an empty identifier as the machine's own zone; here it is unknown like any other.
        QTimeZone zone = id.isEmpty() ? QTimeZone() : QTimeZone(id);
        if (!zone.isValid())
            zone = QTimeZone(0); // every unknown identifier resolves to the one GMT entry
        const QByteArray key = zone.id();
        found = m_zones.constFind(key);
        if (found == m_zones.constEnd()) {
            if (m_zones.size() >= kMaxZones)
                m_zones.clear();
            found = m_zones.insert(key, zone);
        }
    }
    if (!instant.isValid())
        return {};
    const QDate date = instant.toTimeZone(*found).date();
    return QString::asprintf("%04d-%02d-%02d", date.year(), date.month(), date.day());
}

qsizetype DayFormatter::cachedZoneCount() const
{
    const QMutexLocker locker(&m_lock);
    return m_zones.size();
}

} // namespace ostrane
