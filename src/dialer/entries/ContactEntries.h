#pragma once

#include "dialer/entries/DialerEntry.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace ostrane::Dialer {

/// A person of the desktop's address book as the match list reads it.
struct DevicePerson {
    QString id;
    QString name;
    QStringList numbers;
    bool operator==(const DevicePerson &) const = default;
};

/// One person row ("On this computer") per address-book number that normalises once reduced to its
/// ASCII digits and plus signs; a number that does not normalise gives no row. Keyed
/// "device:" + normalised number + ":" + name. Pure.
QList<Entry> deviceContactEntries(const QList<DevicePerson> &people);

} // namespace ostrane::Dialer
