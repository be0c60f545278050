#pragma once

#include "history/records/CallOptions.h"
#include "history/records/CallRecord.h"
#include "history/words/Connection.h"
#include "history/words/TimelineRow.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace ostrane {

/// One call with the account context its wording needs, and that wording: who the other party
/// is, the row title, headline, outcome, what happened, the direction symbol and the spoken
/// row. A plain value; every member is pure and gives the same text for the same summary.
/// The call-history screen makes one per row and detail pane.
struct CallSummary {
    /// The account side of a call, and whether that side is a voicemail box.
    struct Reached {
        QString text;
        bool voicemail = false;
        bool operator==(const Reached &) const = default;
    };

    CallRecord record;
    /// The signed-in user's account is a business: turns on who handled a call, via which
    /// company number and as which caller id.
    bool business = false;
    /// The account's extension lines, matched by exact `number`.
    QList<CallOptions::Line> extensions;
    /// The account's own phone numbers.
    QList<CallOptions::Number> numbers;
    /// Names from the desktop's contacts by normalised international number ("+14805550123").
    QHash<QString, QString> deviceNames;
    /// Labels of routing targets (menus, ring groups, queues, …) by the `ref` of their events.
    QHash<QString, QString> names;

    /// The other party's number, as stored.
    QString otherNumber() const;
    /// The other party's name; empty when there is none.
    QString otherName() const;
    /// The name, else the formatted number, else "Unknown caller".
    QString title() const;
    /// How a number of the call is named in sentences: the extension's name, "Ext 204", or a
    /// formatted outside number; none for an empty number.
    std::optional<QString> lineName(const QString &number) const;
    /// One of the account's own numbers: its trimmed friendly name, else its display form.
    static QString displayNumber(const QString &number, const QList<CallOptions::Number> &numbers);
    /// Who was rung, as one phrase ("Ana, Bo and Cy"); new-style records only.
    QString rangNames() const;
    /// Who handled the call, in order, ending with the mailbox it reached; business accounts
    /// and new-style records only.
    QList<QString> handledNames() const;
    std::optional<CallRecord::FaxOutcome> faxOutcome() const { return record.faxOutcome(); }
    /// The account side of the call; business accounts only.
    std::optional<Reached> reachedText() const;
    /// "Incoming call · 4m 12s", "Missed call · left a message", …
    QString headline() const;
    /// "4m 12s", "Missed", "Voicemail · 45s", …
    QString outcomeText() const;
    /// The detail pane's sentence: "Answered by Ana · via Sales line", …
    QString whatHappened() const;
    /// A system symbol name for the call's direction and outcome.
    QString directionSymbol() const;
    /// "Voicemail dropped · <message>" when a prepared message was dropped.
    std::optional<QString> droppedVoicemailText() const;
    /// The labels of the routing targets the call went through, a label repeated in a row once.
    QList<QString> throughNames() const;
    /// What a screen reader says of the call's row; `time` is the row's time text.
    QString accessibilityText(const QString &time) const;

    /// One connection per leg of `quality`; new-style records only.
    QList<CallWords::Connection> connections() const;
    /// The worst leg of each device, in the position of the device's first leg.
    QList<CallWords::Connection> worstPerDevice() const;
    /// The briefs of the devices whose worst leg was poor, joined with " · ".
    std::optional<QString> poorConnections() const;

    /// One row per event of the call's timeline; new-style records only.
    QList<CallWords::TimelineRow> timeline() const;
};

} // namespace ostrane
