/*
 * Normalises a number, posts it to the account's blocked numbers and reports the outcome as a
 * toast. Both failure paths use the same reporter and give false; the success toast waits for the
 * server's answer.
 */
#include "ownline/blocking/BlockNumber.h"

#include "foundation/phone/PhoneNumbers.h"
#include "foundation/records/BlockedNumber.h"
#include "foundation/session/QuorvelSession.h"
#include "ui/toasts/MacToasts.h"
#include "ui/toasts/ToastFailures.h"

#include <QPointer>

namespace ostrane::BlockNumber {

QCoro::Task<bool> block(QString number, QString note, QuorvelSession *session, MacToasts *toasts)
{
    // The toasts may be destroyed while the request is awaited, so the guard is taken before the
    // first suspension and tested again after it.
    const QPointer<MacToasts> toastGuard(toasts);
    const FailureReport failed = toastFailures(toastGuard);
    QString normalized;
    try {
        normalized = normalizedPhoneNumber(number);
    } catch (...) {
        reportFailure(failed, std::current_exception());
        co_return false;
    }
    JSONObject body{{QStringLiteral("phone_number"), normalized},
                    {QStringLiteral("spam"), false},
                    {QStringLiteral("note"), note.isEmpty() ? JSONValue(nullptr) : JSONValue(note)}};
    try {
        // The session is used without a null check, so the caller has to make sure of it first, as
        // BlockCaller does.
        co_await session->tenantRequest<BlockedNumber>(QStringLiteral("blocked-numbers"), QStringLiteral("POST"),
                                                       std::move(body));
    } catch (...) {
        reportFailure(failed, std::current_exception());
        co_return false;
    }
    if (toastGuard)
        toastGuard->show(formatPhoneNumber(normalized) + u" is blocked."_qs, false, MacToasts::UndoAction{});
    co_return true;
}

} // namespace ostrane::BlockNumber
