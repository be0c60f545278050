#pragma once

#include "calling/model/CallList.h"
#include "coordinator/Listening.h"
#include "coordinator/Offer.h"

#include <QHash>
#include <QString>

#include <optional>

namespace ostrane {

/// What the call-waiting strip says and offers for an offer that rings while a call is in
/// progress: what answering does to the current call, and whether "Hold & answer" and
/// "End & answer" work now. Pure.
struct CallWaiting {
    /// "Call waiting", with whom the caller dialled when that is known.
    QString tag;
    /// What answering does to the current call.
    QString consequence;
    /// The current call is a listen session: answering ends it, so "End & answer" is not offered.
    bool listening = false;
    /// "Hold & answer", "Answer" while listening, "Connecting…" while this offer is answered.
    QString answerLabel;
    bool canAnswer = false;
    bool canEndAndAnswer = false;
    bool operator==(const CallWaiting &) const = default;

    /// The strip for the offer; none when the offer does not ring or no call is current (then the
    /// plain incoming panel shows it).
    static std::optional<CallWaiting> make(const coordinator::Offer &offer, const std::optional<QString> &answering,
                                           const QHash<QString, QString> &dialed, const CallList::Entries &calls,
                                           const QHash<QString, coordinator::Listening> &listens);
};

} // namespace ostrane
