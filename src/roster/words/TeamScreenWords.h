#pragma once

#include "calling/parking/ParkedCall.h"
#include "calling/words/CallBarWords.h"
#include "foundation/records/ActiveCalls.h"
#include "foundation/records/DirectoryEntry.h"
#include "foundation/records/RingGroup.h"
#include "roster/rows/TeamRowItem.h"
#include "team/records/CallbackRequests.h"
#include "team/records/LiveQueues.h"
#include "team/words/CoworkerNames.h"
#include "team/words/PersonStatus.h"
#include "team/words/QueueWords.h"
#include "team/words/TeamWords.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace ostrane {

/// What the Team screen shows, worked out from the stores' values at one moment: the rows of
/// each group and the texts of the header and the hang-up confirmation. Pure.
namespace TeamScreenWords {

/// What every row builder needs besides its own data.
struct Context {
    QDateTime now;
    /// The waiting caller or callback request being taken; every Take button waits meanwhile.
    std::optional<QString> taking;
    /// This computer holds a calling registration that is not expired or being removed.
    bool deviceUsable = false;
    std::optional<QString> ownExtension;
    bool ownerOrAdmin = false;
    bool operator==(const Context &) const = default;
};

/// One item of a call's listen menu.
struct ListenChoice {
    QString leg;
    /// The leg's shown name: its name, "Ext " and the extension, or "Someone".
    QString name;
    CallBarWords::ListenMode mode = CallBarWords::ListenMode::listen;
    QString title;
    QString identifier;
    bool operator==(const ListenChoice &) const = default;
};

/// The text of a hang-up answer's toast and whether it is an error.
struct Toast {
    QString text;
    bool error = false;
};

/// The snapshot's calls on which a coworker talks (or any conference); none while statuses are
/// unknown.
QList<ActiveCalls::Call> callsInProgress(const std::optional<ActiveCalls> &calls, bool statusesKnown);
/// Every waiting caller, oldest first, of a live board that did not fail; else none.
QList<QueueWords::Waiting> waitingCallers(const std::optional<LiveQueues> &board, bool failed);

QList<TeamRowItem> waitingRows(const QList<QueueWords::Waiting> &waiting, const Context &context);
QList<TeamRowItem> parkedRows(const QList<ParkedCall> &parked, const QDateTime &now);
/// `live`: the read is live and the last refresh did not fail.
QList<TeamRowItem> callbackRows(const std::optional<CallbackRequests> &read, bool live, const Context &context);
QList<TeamRowItem> queueRows(const std::optional<LiveQueues> &board, const QDateTime &now);
/// One call's row, before its group is finished.
TeamRowItem callRow(const ActiveCalls::Call &call, const Context &context);
QList<TeamRowItem> callRows(const QList<ActiveCalls::Call> &calls, const Context &context);
/// A group's rows as shown: the last one marked when asked, and ids unique within the group
/// (the server may list one id twice, and a row is found by its id: "#2" is added).
QList<TeamRowItem> finished(QList<TeamRowItem> rows, bool markLast);

/// "With Bo · On hold · 1:02:03", "3 people · 4:05" …
QString callLine(const ActiveCalls::Call &call, const QDateTime &now);
/// What a call's line says before its time ("With Bo · On hold"), and the moment the time
/// counts from: worked out once, so a new second words only the time.
struct CallLineStart {
    QString words;
    std::optional<QDateTime> since;
};
CallLineStart callLineStart(const ActiveCalls::Call &call);
/// The line of a call that started as `start` says, at `now`.
QString callLine(const CallLineStart &start, const QDateTime &now);
/// "Conference call", the first answered coworker's name (or "Ext " and the extension), or
/// "A call".
QString hangUpOwnSide(const ActiveCalls::Call &call);
std::optional<QString> hangUpOtherSide(const ActiveCalls::Call &call);
/// "It ends at once for everyone on it: Ann and Bo."
QString hangUpMessage(const ActiveCalls::Call &call);
/// The toast for the `outcome` of a hang-up answer.
Toast hangUpToast(const QString &outcome);
/// The listen menu of a call: three modes for each leg the user may listen to; none for a
/// conference.
QList<ListenChoice> listenChoices(const ActiveCalls::Call &call);

/// Stable sort by the people order: equal extensions keep the directory's order.
QList<DirectoryEntry> sortedPeople(QList<DirectoryEntry> people);
/// "On a call · 4:05", "Ringing", "Free", "Do not disturb", "Forwarding calls".
QString statusText(const PersonStatus &status, const QDateTime &now);
/// One coworker's row, before its group is finished.
TeamRowItem personRow(const DirectoryEntry &person, const std::optional<PersonStatus> &status, const Context &context);
/// The rows of the people the filter admits; `statuses` lines up with `people`.
QList<TeamRowItem> peopleRows(const QList<DirectoryEntry> &people, const QList<std::optional<PersonStatus>> &statuses,
                              TeamWords::PeopleFilter filter, const Context &context);
/// "3 free of 12"; empty while statuses or people are unknown.
QString freeSummary(qsizetype free, qsizetype total);
/// The ring groups, the user's own first, with their members; `coworkers` read from the people
/// sorted.
QList<TeamRowItem> ringGroupRows(const QList<RingGroup> &groups, const CoworkerNames &coworkers,
                                 const std::optional<QString> &ownExtension);

} // namespace TeamScreenWords

} // namespace ostrane
