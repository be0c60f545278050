/*
 * Builds the entries of the settings index and narrows them to a search. groups() fixes the order,
 * matches() filters by title without changing it, and noMatchText() words an empty result.
 */
#include "settings/index/SettingsIndex.h"

#include "foundation/core/TextCharacters.h"

#include <QLocale>

namespace ostrane::SettingsIndex {

QList<Group> groups(bool hasLine, bool hasConference, bool hasScreening)
{
    QList<Group> list;
    // Without a line the other two flags have no effect and two entries remain; with all three set
    // there are eight.
    if (hasLine) {
        // Entries with the same label must stay next to each other, because SettingsIndexModel
        // starts a new heading wherever the label changes.
        list << Group{QStringLiteral("Your line"), QStringLiteral("phone"), QStringLiteral("Your phone")}
             << Group{QStringLiteral("Calls to you"), QStringLiteral("bell"), QStringLiteral("Your phone")}
             << Group{QStringLiteral("Voicemail"), QStringLiteral("recordingtape"), QStringLiteral("Your phone")};
        if (hasConference)
            list << Group{QStringLiteral("Your conference line"), QStringLiteral("person.2"),
                          QStringLiteral("Your phone")};
        list << Group{QStringLiteral("Blocked numbers"), QStringLiteral("nosign"), QStringLiteral("Protection")};
        if (hasScreening)
            list << Group{QStringLiteral("Call screening"), QStringLiteral("checkmark.shield"),
                          QStringLiteral("Protection")};
    }
    list << Group{QStringLiteral("Contacts"), QStringLiteral("person.crop.square"), QStringLiteral("Contacts and AI")}
         << Group{QStringLiteral("AI features"), QStringLiteral("text.alignleft"), QStringLiteral("Contacts and AI")};
    return list;
}

QList<Group> matches(const QList<Group> &groups, const QString &query)
{
    // Only the ends are trimmed; blanks inside the query must match the title.
    const QString wanted = trimmedBlanks(query).toString();
    if (wanted.isEmpty())
        return groups;
    // Case is folded the locale's way (a Turkish dotted I still finds "i").
    const QLocale locale;
    const QString folded = locale.toLower(wanted);
    QList<Group> found;
    for (const Group &group : groups) {
        // Headings are not searched: "protection" finds nothing, while "voice" finds "Voicemail".
        if (locale.toLower(group.title).contains(folded))
            found << group;
    }
    return found;
}

QString noMatchText(const QString &query)
{
    return u"No setting named “"_qs + query + u"”"_qs;
}

} // namespace ostrane::SettingsIndex
