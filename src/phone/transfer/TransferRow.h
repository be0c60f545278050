#pragma once

#include "dialer/transfer/TransferTarget.h"

#include <QHash>
#include <QList>
#include <QString>

namespace ostrane {

/// One target row of the transfer picker, within its section's card. Pure.
struct TransferRow {
    /// The target's key ("person:204" …).
    QString id;
    Dialer::TransferTarget target;
    QString section;
    /// The first row of its section (under the section's caption), and the last (no divider).
    bool first = false;
    bool last = false;
    /// The dial code that sends a caller to this person's voicemail box; empty without one.
    QString voicemail;
    /// "Talk first" is offered: a person or a typed number, while the call is not on hold.
    bool talksFirst = false;

    /// The sections' targets in order, flattened.
    static QList<TransferRow> rowsOf(const QList<Dialer::TransferSection> &sections,
                                     const QHash<QString, QString> &mailboxes, bool callHeld);

    bool operator==(const TransferRow &) const = default;
};

} // namespace ostrane
