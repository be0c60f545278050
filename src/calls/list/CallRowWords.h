#pragma once

#include "history/records/CallOptions.h"
#include "history/records/CallRecord.h"

#include <QHash>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace ostrane {

struct CallSummary;

/// What the wording of one call of the list depends on besides the record.
struct CallRowContext {
    std::optional<CallOptions> options;
    /// The signed-in user's account is a business account.
    bool business = false;
    /// Names from the address book by number.
    QHash<QString, QString> deviceNames;
    QTimeZone zone = QTimeZone::systemTimeZone();

    /// The wording context of one record of the list or the detail pane.
    CallSummary summary(const CallRecord &record) const;
};

/// Everything one row of the call list shows, worked out from the record and its context.
/// Pure.
struct CallRowWords {
    QString title;
    bool missed = false;
    QString directionSymbol;
    /// The formatted number before the subtitle when the title is a name; empty otherwise.
    QString numberPrefix;
    /// The transcript's title, shown first in the subtitle; empty when none.
    QString transcriptTitle;
    /// The subtitle text as shown: after a transcript title it starts with ", " and a
    /// lower-case letter.
    QString subtitle;
    QString droppedVoicemail;
    bool recorded = false;
    /// The transcript is done.
    bool transcribed = false;
    /// The titles of the legs with a poor connection; empty when none.
    QString poorConnections;
    /// The talk time ("4:12"); empty under a second.
    QString talkTime;
    /// The time of day in the account's zone.
    QString time;
    /// The number a call back dials (E.164); empty when the call cannot be called back.
    QString callableNumber;
    /// The other party's name for a call back; may be empty.
    QString otherName;
    QString accessibility;

    static CallRowWords read(const CallRecord &record, const CallRowContext &context);
    /// The row's subtitle text before a transcript title is put in front of it.
    static QString subtitleText(const CallSummary &summary);
};

/// The E.164 number a call can be called back, copied and blocked at: the other number of a
/// call that is not internal, when it normalises; empty otherwise.
QString callableNumber(const CallRecord &record, const QString &otherNumber);

} // namespace ostrane
