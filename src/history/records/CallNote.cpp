/*
 * Builds the one-line byline of a call note from its author and creation time.
 */
#include "history/records/CallNote.h"

#include "foundation/dates/QuorvelDate.h"

#include <QLocale>

namespace ostrane {

QString CallNote::byline(const QTimeZone &zone) const
{
    QString name = author_name.isEmpty() ? u"Someone"_qs : author_name;
    const std::optional<QDateTime> created = QuorvelDate::parse(created_at);
    if (!created)
        return name;
    // The C locale keeps month names and AM/PM in English on every computer.
    return name + u" · "_qs + QLocale::c().toString(created->toTimeZone(zone), u"MMM d, h:mm AP");
}

} // namespace ostrane
