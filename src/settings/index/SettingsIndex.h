#pragma once

#include <QList>
#include <QString>

namespace ostrane::SettingsIndex {

/// One entry of the settings index: the group it leads to, its icon and its heading.
struct Group {
    QString title;
    QString symbol;
    QString label;
    bool operator==(const Group &) const = default;
};

/// The entries for what the store holds: the line's groups once a line is read (the
/// conference line and call screening only when those are), then "Contacts" and "AI features".
QList<Group> groups(bool hasLine, bool hasConference, bool hasScreening);

/// The entries whose title holds the query (blanks at its ends ignored, case ignored), in
/// order; all of them for an empty query.
QList<Group> matches(const QList<Group> &groups, const QString &query);

/// "No setting named “<query as typed>”".
QString noMatchText(const QString &query);

} // namespace ostrane::SettingsIndex
