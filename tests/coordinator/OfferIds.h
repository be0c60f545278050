#pragma once

#include "coordinator/Offer.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace ostrane::test {

// Two offered calls' ids, as the calling endpoint lists them.
inline const QString kA = u"0A000000-0000-4000-8000-000000000001"_qs;
inline const QString kB = u"0B000000-0000-4000-8000-000000000002"_qs;

/// Where a decline of kA goes.
inline const QString kRejectA = u"calls/"_qs + kA + u"/reject"_qs;

/// The phase of each offer, in their order.
inline QList<CallBarWords::IncomingPhase> phasesOf(const QList<coordinator::Offer> &offers)
{
    QList<CallBarWords::IncomingPhase> out;
    for (const coordinator::Offer &offer : offers)
        out.append(offer.phase);
    return out;
}

/// A time as the decline mark keeps it: seconds since the epoch.
inline double secondsOf(const QDateTime &at)
{
    return double(at.toMSecsSinceEpoch()) / 1000;
}

} // namespace ostrane::test
