#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringView>

#include <optional>

namespace ostrane {

/// When each caller was last marked handled. The server sends a mark's number as it was
/// written when the call came in ("+14805550123", "(480) 555-0123"); the lists of callers
/// waiting for a call back look callers up by their number key. Both sides go through
/// `numberKey` here, so one caller is one entry however either side writes the number. A
/// number without numerals is no caller anyone can call back and is not kept. A plain value,
/// kept by whoever loads it (the dialer lists, the call-history screen).
class HandledTable
{
public:
    /// The key a number is kept and looked up under: its `numberKey`.
    static QString keyOf(QStringView number);

    /// Notes a mark; the table keeps the latest time of each caller (an equal time replaces).
    void note(QStringView number, const QDateTime &at);
    /// The time of the caller's latest mark, however the number is written; none when unmarked.
    std::optional<QDateTime> handledAt(QStringView number) const;

    bool isEmpty() const { return m_times.isEmpty(); }
    qsizetype size() const { return m_times.size(); }
    /// The marks by number key.
    const QHash<QString, QDateTime> &byKey() const { return m_times; }

    bool operator==(const HandledTable &) const = default;

private:
    QHash<QString, QDateTime> m_times;
};

} // namespace ostrane
