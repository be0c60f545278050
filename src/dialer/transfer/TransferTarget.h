#pragma once

#include <QList>
#include <QString>

namespace ostrane::Dialer {

/// One row of the transfer picker.
struct TransferTarget {
    enum class Kind { person, group, room, number };
    /// "person:", "group:", "room:" or "number:" followed by the number.
    QString key;
    /// What the transfer dials.
    QString number;
    QString name;
    QString detail;
    Kind kind = Kind::person;
    bool operator==(const TransferTarget &) const = default;
};

/// A titled section of the transfer picker: "People", "Groups" or "Another number".
struct TransferSection {
    QString title;
    QList<TransferTarget> targets;
    bool operator==(const TransferSection &) const = default;
};

} // namespace ostrane::Dialer
