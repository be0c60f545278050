#pragma once

#include "foundation/records/ActiveCalls.h"
#include "foundation/records/PhoneNumberRecord.h"

#include <QList>
#include <QString>

#include <optional>

namespace ostrane::Dialer {

/// The call of the account's live-call snapshot that carries one of this computer's calls: the
/// first call, in snapshot order, with a person (in `people` order) whose `endpoint_call` is
/// the given call id, letter case aside. None without a snapshot, without its call list, or
/// when nothing matches. Pure.
std::optional<ActiveCalls::Call> liveCallMatch(const std::optional<ActiveCalls> &snapshot, const QString &callId);

/// The name of the company number the caller of this call dialed: the first of `numbers` whose
/// last ten digits are those of the call's `dialed`; its friendly name when it has a non-empty
/// one, else its number in display form. None when `dialed` is absent or has no digits, or
/// when no company number matches. Pure.
std::optional<QString> dialedNumberLabel(const ActiveCalls::Call &call, const QList<PhoneNumberRecord> &numbers);

} // namespace ostrane::Dialer
