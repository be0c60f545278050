#pragma once

#include <QList>
#include <QString>

namespace ostrane {

/// One card of the desktop's address book that can name callers: its name and its number
/// keys, in the card's order (a key may repeat). A value.
struct DevicePerson {
    QString id;
    QString name;
    QList<QString> numbers;
    bool operator==(const DevicePerson &) const = default;
};

} // namespace ostrane
