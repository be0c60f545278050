/*
 * Words the question asked before blocking a caller, sends the block through the session and
 * reports the outcome as a toast.
 */
#include "settings/blocking/BlockCaller.h"

#include "foundation/core/UserText.h"
#include "foundation/phone/PhoneNumbers.h"

#include <QCoreApplication>

namespace ostrane {

QString BlockCaller::question(const QString &number)
{
    return u"Block "_qs + formatPhoneNumber(number) + u'?';
}

void BlockCaller::block(const QString &number, QuorvelSession *session, MacToasts *toasts)
{
    // Tied to the application object rather than a view, and the callback is empty because
    // blockNumber() reports its own outcome.
    QCoro::connect(blockNumber(number, session, toasts), QCoreApplication::instance(), [] {});
}

QCoro::Task<> BlockCaller::blockNumber(QString number, QPointer<QuorvelSession> session, QPointer<MacToasts> toasts)
{
    try {
        if (!session)
            co_return;
        // The number is sent as given; formatting is only for the texts.
        JSONObject body{{QStringLiteral("phone_number"), JSONValue(number)}};
        co_await session->send(QStringLiteral("blocked-numbers"), QStringLiteral("POST"), std::move(body));
    } catch (...) {
        // An error without a user text ends silently.
        if (const auto text = userText(std::current_exception()); text && toasts)
            toasts->show(*text, true, MacToasts::UndoAction{});
        co_return;
    }
    // The toasts may have gone during the request, hence the check here.
    if (toasts)
        toasts->show(formatPhoneNumber(number) + u" is blocked."_qs, false, MacToasts::UndoAction{});
}

} // namespace ostrane
