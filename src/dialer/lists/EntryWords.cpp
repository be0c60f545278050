#include "dialer/lists/EntryWords.h"

#include "foundation/core/Errors.h"
#include "foundation/core/TextCharacters.h"
#include "foundation/phone/PhoneNumbers.h"
#include "history/days/LocalizedDates.h"

namespace ostrane::Dialer {

MarkedText markedText(const Entry &entry, const QString &text, Mark::Place place)
{
    if (!entry.mark || entry.mark->place != place || entry.mark->end < entry.mark->start || entry.mark->start < 0)
        return MarkedText{text, {}, {}};
    const QList<QStringView> characters = graphemes(text);
    if (characters.size() < entry.mark->end)
        return MarkedText{text, {}, {}};
    const auto offsetOf = [&](int i) {
        return i >= characters.size() ? text.size() : characters.at(i).data() - text.constData();
    };
    const qsizetype start = offsetOf(entry.mark->start);
    const qsizetype end = offsetOf(entry.mark->end);
    return MarkedText{text.first(start), text.sliced(start, end - start), text.sliced(end)};
}

QString rowBadge(const Entry &entry)
{
    if (!entry.call)
        return {};
    if (entry.call->waiting > 0)
        return QStringLiteral("Not called back");
    return entry.call->missed ? QStringLiteral("Missed") : QString();
}

QString recentTimeText(const QDateTime &at, const QDateTime &now, const QTimeZone &zone)
{
    const QDate day = at.toTimeZone(zone).date();
    const QDate today = now.toTimeZone(zone).date();
    if (day == today)
        return LocalizedDates::timeOfDay(at, zone);
    if (day == today.addDays(-1))
        return QStringLiteral("Yesterday");
    return LocalizedDates::fromTemplate(at, zone, QStringLiteral("MMMd"));
}

QString blockableNumber(const Entry &entry)
{
    if (entry.kind != Entry::Kind::recent && entry.kind != Entry::Kind::code)
        return {};
    try {
        return normalizedPhoneNumber(entry.number);
    } catch (const ValidationError &) {
        return {};
    }
}

QString kindName(Entry::Kind kind)
{
    switch (kind) {
    case Entry::Kind::recent:
        return QStringLiteral("recent");
    case Entry::Kind::person:
        return QStringLiteral("person");
    case Entry::Kind::group:
        return QStringLiteral("group");
    case Entry::Kind::code:
        return QStringLiteral("code");
    }
    return {};
}

} // namespace ostrane::Dialer
