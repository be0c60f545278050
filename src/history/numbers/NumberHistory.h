#pragma once

#include "history/numbers/EarlierCalls.h"
#include "history/records/CallRecord.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTimeZone>

#include <QCoro/QCoroTask>

#include <optional>

namespace ostrane {

class QuorvelSession;

/// The recent calls of one person (the call screen's earlier calls, a contact's recent calls):
/// searched in the account's call history for each of the person's numbers, kept only when
/// they really involve one of them, newest first. Stateless; the screens keep what it returns.
namespace NumberHistory {

/// A text message as a row reads it.
struct TextMessage {
    QString id;
    QString conversation_id;
    /// "outbound" for a text sent from the account.
    QString direction;
    /// Sent as an automatic reply.
    bool automatic = false;
    QString body;
    /// Server timestamp.
    QString created_at;
    qsizetype mediaCount = 0;
};

/// One row, identified by `id`.
struct Item {
    /// What a row stands for: a call (with its whole record) or a text of a thread.
    struct Source {
        enum class Kind { call, text };
        Kind kind = Kind::call;
        std::optional<CallRecord> call;
        /// With `text`: the conversation of the message.
        QString threadID;
    };

    /// "call-<id>" or "text-<id>".
    QString id;
    QDateTime at;
    QString title;
    /// A text's preview; none for a call.
    std::optional<QString> detail;
    Source source;
    bool missed = false;
};

/// The rows of a load and the zone their days are counted in.
struct Loaded {
    QList<Item> items;
    /// The account's time zone when known, else this computer's.
    QTimeZone zone;
};

/// Searches the history for up to 3 keys of `who` (number keys of 7 characters or more, or
/// the coworker's extension), one request after another, and returns at most `limit` rows.
/// Never throws: failures give fewer rows; nobody signed in or no key gives none and sends
/// nothing.
QCoro::Task<Loaded> load(EarlierCalls::Who who, QPointer<QuorvelSession> session, qsizetype limit);

/// The rows of calls and texts (those whose time does not read are left out), newest first
/// (equal times keep calls before texts, each in their order), cut to `limit`.
QList<Item> items(const QList<CallRecord> &calls, const QList<TextMessage> &texts, qsizetype limit);

/// "Missed call", "Voicemail · 1:15", "Outgoing call · 4:12", "Incoming call · Not connected", …
QString callTitle(const CallRecord &call);

/// "“See you at 3”", "You: “…”", "Automatic reply: “…”", "“2 images”".
QString textDetail(const TextMessage &text);

/// The short day of `at` seen from `now` in `zone`: its time today (or later), "Yesterday",
/// the abbreviated weekday within a week, else month and day.
QString dayText(const QDateTime &at, const QTimeZone &zone, const QDateTime &now);

/// The history keys of `who`, in order: at most 3.
QList<QString> searchKeys(const EarlierCalls::Who &who);

} // namespace NumberHistory

} // namespace ostrane
