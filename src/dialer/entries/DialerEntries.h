#pragma once

#include "dialer/entries/DialedCall.h"
#include "dialer/entries/DialerEntry.h"
#include "foundation/records/DirectoryEntry.h"
#include "history/waiting/RecentCall.h"
#include "history/waiting/WaitingCaller.h"

#include <QList>
#include <QString>

#include <optional>

/// The rules that turn directory records, ring groups and calls into dialer rows. Pure; any
/// thread (the title sort follows the user's locale).
namespace ostrane::Dialer {

/// A ring group as the dialer reads it.
struct GroupPair {
    std::optional<QString> number;
    QString name;
};

/// The coworker row of a directory record: none without a number or for the user's own
/// extension. A placeholder name ("Extension 204") gives the row titled "Ext 204".
std::optional<Entry> personEntry(const DirectoryEntry &record, const std::optional<QString> &ownExtension);

/// The coworker rows of the directory, sorted by title (localised, ignoring case; stable).
QList<Entry> peopleEntries(const QList<DirectoryEntry> &directory, const std::optional<QString> &ownExtension);

/// One row per ring group with a number, sorted by title.
QList<Entry> groupEntries(const QList<GroupPair> &groups);

/// The recent row of a history call: none for a call to a voicemail box, a number without a
/// digit, or 911 and the other service numbers. A coworker's number takes that coworker's note.
std::optional<Entry> recentEntry(const RecentCall &call, const QList<Entry> &people);

/// The recent row of a call placed from here.
Entry dialedEntry(const DialedCall &call, const QList<Entry> &people);

/// The Recent pane: dialed calls, history calls and the newest call of every waiting caller,
/// newest first, one row per number key; a row whose newest call came in carries the count of
/// its waiting calls. `dialed` is newest first.
QList<Entry> recentEntries(const QList<RecentCall> &calls, const QList<WaitingCaller> &waiting,
                           const QList<DialedCall> &dialed, const QList<Entry> &people);

/// The first entry whose call the user placed: the last number called, in the recent rows.
std::optional<Entry> firstOutgoingEntry(const QList<Entry> &entries);

/// Sorts entries by title, localised and ignoring case; equal titles keep their order.
void sortByTitle(QList<Entry> &entries);

} // namespace ostrane::Dialer
