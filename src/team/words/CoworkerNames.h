#pragma once

#include "foundation/records/DirectoryEntry.h"
#include "foundation/records/Target.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace ostrane {

/// The coworkers' names by id and by extension number, read once per change of the people, so
/// naming every member of every ring group costs a lookup each. The first coworker listed with an
/// id or a number is the one it names. A value.
class CoworkerNames
{
public:
    CoworkerNames() = default;
    explicit CoworkerNames(const QList<DirectoryEntry> &people);

    /// The name of the coworker behind an extension destination (by its id, else by its number).
    std::optional<QString> member(const Target &target) const;
    /// The id of the coworker whose extension is `number`.
    std::optional<QString> idOfNumber(const QString &number) const;

private:
    struct Named {
        QString id;
        QString name;
    };
    QHash<QString, QString> m_byId;
    QHash<QString, Named> m_byNumber;
};

} // namespace ostrane
