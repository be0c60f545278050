/*
 * Keeps one time per caller, with writes and lookups both passing through `keyOf`, so two
 * spellings of a number meet in one entry.
 */
#include "history/handled/HandledTable.h"

#include "foundation/phone/NumberKey.h"

namespace ostrane {

QString HandledTable::keyOf(QStringView number)
{
    return numberKey(number);
}

void HandledTable::note(QStringView number, const QDateTime &at)
{
    const QString key = keyOf(number);
    if (key.isEmpty() || !at.isValid())
        return;
    // Marks may arrive out of order: 9:00 followed by 8:00 leaves 9:00 stored.
    auto stored = m_times.find(key);
    if (stored == m_times.end())
        m_times.insert(key, at);
    else if (at >= *stored)
        *stored = at;
}

std::optional<QDateTime> HandledTable::handledAt(QStringView number) const
{
    const auto stored = m_times.constFind(keyOf(number));
    if (stored == m_times.cend())
        return std::nullopt;
    return *stored;
}

} // namespace ostrane
