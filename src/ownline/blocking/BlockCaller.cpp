/*
 * Words the confirmation question and starts the block as a detached task, whose result no caller
 * waits for.
 */
#include "ownline/blocking/BlockCaller.h"

#include "foundation/core/Detach.h"
#include "foundation/phone/PhoneNumbers.h"
#include "ownline/blocking/BlockNumber.h"

#include <QCoreApplication>

namespace ostrane {

QString BlockCaller::question(const QString &number)
{
    return u"Block "_qs + formatPhoneNumber(number) + u'?';
}

void BlockCaller::block(const QString &number, QuorvelSession *session, MacToasts *toasts)
{
    // The raw pointers become QPointers in this call, so the task finds null if either object is
    // destroyed before it is used.
    detach(blockNumber(number, session, toasts));
}

QCoro::Task<> BlockCaller::blockNumber(QString number, QPointer<QuorvelSession> session, QPointer<MacToasts> toasts)
{
    if (session)
        co_await BlockNumber::block(std::move(number), QString(), session, toasts);
}

} // namespace ostrane
