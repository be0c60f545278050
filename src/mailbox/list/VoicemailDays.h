#pragma once

#include "contacts/records/Contact.h"
#include "foundation/records/Voicemail.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <functional>
#include <optional>

namespace ostrane {

/// One message as its row shows it. Pure value.
struct VoicemailRow {
    QString id;
    QString boxId;
    /// The address book's name for the number, else the message's caller text.
    QString callerName;
    /// The caller ID name as received (for naming the number); empty when none.
    QString callerIdName;
    bool isNew = false;
    /// The inbox's name beside the caller; empty when none is shown.
    QString place;
    /// "3:45 PM" in the company's zone.
    QString timeText;
    /// The time and the length: "3:45 PM · 1:05", the length alone when the time is empty.
    QString detailLine;
    /// The summary or transcript; empty when none.
    QString preview;
    /// The caller's number in international form; empty when it cannot be called back.
    QString number;
    /// The shared contact that holds the number; empty when none (or contacts not loaded).
    QString savedContactId;
    /// The last row of its day: no separator under it.
    bool last = false;

    bool operator==(const VoicemailRow &) const = default;
};

/// The messages of one day, newest first.
struct VoicemailDay {
    /// The key of the day's group: its title, with " #2" … when a title comes again.
    QString id;
    QString title;
    QList<VoicemailRow> rows;

    bool operator==(const VoicemailDay &) const = default;
};

/// Turns the shown messages (newest first) into their day groups and rows. Pure.
namespace VoicemailDays {

struct Context {
    QTimeZone zone;
    QDateTime now;
    /// The inbox name a message shows beside its caller.
    std::function<std::optional<QString>(const Voicemail &)> place;
    /// The address book's names by number key.
    QHash<QString, QString> deviceNames;
    /// The shared contacts, once loaded; none before.
    std::optional<QList<Contact>> contacts;
};

/// The caller's number in international form, or none when it cannot be called back.
std::optional<QString> callableNumber(const Voicemail &message);
VoicemailRow row(const Voicemail &message, const Context &context);
/// Consecutive messages of one day title form one group.
QList<VoicemailDay> group(const QList<Voicemail> &messages, const Context &context);

} // namespace VoicemailDays

} // namespace ostrane
