#pragma once

#include "dialer/transfer/Mailboxes.h"
#include "dialer/transfer/TransferTarget.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

/// The transfer picker's rows and voicemail codes. Pure; any thread.
namespace ostrane::Dialer {

/// A coworker offered as a transfer target.
struct TransferPerson {
    QString number;
    QString name;
    /// "Ext " + number, as the picker passes it.
    QString detail;
};

/// A ring group offered as a transfer target.
struct TransferGroup {
    std::optional<QString> number;
    QString name;
};

/// A conference room offered as a transfer target.
struct TransferRoom {
    QString number;
    QString name;
};

/// The picker's sections, in order "People", "Groups" (ring groups, then rooms) and, when the
/// search text holds 7 digits or more, "Another number"; empty sections left out. The user's
/// own line and targets without a number are never offered. A target stays when the trimmed,
/// lower-cased search text is empty or found in its name, number or detail, or when the typed
/// digits are found in its number.
QList<TransferSection> transferSections(const QList<TransferPerson> &people, const QList<TransferGroup> &groups,
                                        const QList<TransferRoom> &rooms, const QString &search,
                                        const std::optional<QString> &lineNumber);

/// Extension number → the dial text ("*99" + box number) that sends a caller straight to that
/// extension's voicemail box; extensions without voicemail or without a numbered box are left
/// out. Later duplicates win.
QHash<QString, QString> voicemailTransferCodes(const QList<MailboxLine> &lines, const QList<MailboxNumber> &boxes);

} // namespace ostrane::Dialer
