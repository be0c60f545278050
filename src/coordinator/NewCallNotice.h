#pragma once

#include "calling/model/CallList.h"
#include "coordinator/Listening.h"

#include <QHash>
#include <QString>

#include <optional>

namespace ostrane {

class MacCallCoordinator;

namespace coordinator {

/// What a further call would do to the current one, or why no call can be placed now. Every
/// view that can start a call shows it first; a blocking notice means starting a call must not
/// be offered.
struct NewCallNotice {
    QString text;
    bool blocks = false;
    bool operator==(const NewCallNotice &) const = default;
};

/// The notice for the calls of this computer, the conference rooms of its calls (call id to
/// room id) and its listen sessions (call id to session); none when there is nothing to say
/// (no current call and fewer than three live calls). Pure.
std::optional<NewCallNotice> newCallNotice(const CallList::Entries &calls, const QHash<QString, QString> &rooms,
                                           const QHash<QString, Listening> &listens);

/// The same, read from the coordinator's state.
std::optional<NewCallNotice> newCallNotice(const MacCallCoordinator &calls);

/// This computer only listens to the call, as a supervisor.
bool isListening(const QHash<QString, Listening> &listens, const CallEntry &entry);

} // namespace coordinator

} // namespace ostrane
