/*
 * Builds the texts for a callback request from nothing but the record and the values passed in.
 * The order of the tests matters, because the first case that fits decides the words.
 */
#include "team/words/CallbackWords.h"

#include "calling/words/CallBarWords.h"
#include "foundation/dates/QuorvelDate.h"
#include "foundation/phone/PhoneNumbers.h"

#include <cmath>

namespace ostrane::CallbackWords {

QString callerLabel(const CallbackRequestRecord &request)
{
    const auto &caller = request.caller;
    // Tested first, so a withheld caller is not shown by a name or number that the record still
    // carries.
    if (caller.withheld)
        return QStringLiteral("No caller ID");
    if (caller.name && !caller.name->isEmpty())
        return *caller.name;
    if (caller.number && !caller.number->isEmpty())
        return formatPhoneNumber(caller.number);
    return QStringLiteral("Unknown caller");
}

QString stateLabel(const CallbackRequestRecord &request)
{
    // Stays for `waiting` and for any state not listed below.
    QString word = QStringLiteral("Waiting");
    if (request.state == u"offered")
        word = QStringLiteral("Offered");
    else if (request.state == u"being_taken")
        word = QStringLiteral("Being taken");
    else if (request.state == u"calling")
        word = QStringLiteral("Calling");
    else if (request.state == u"connected")
        word = QStringLiteral("Connected");
    if (!request.handler)
        return word;
    if (request.state == u"offered")
        return QStringLiteral("Offered to ") + *request.handler;
    return word + QStringLiteral(" \u00B7 ") + *request.handler;
}

QString waitText(const QString &since, const QDateTime &now)
{
    const auto start = QuorvelDate::parse(since);
    if (!start)
        return {};
    // A start later than `now` is held at 0, and part seconds are cut off: 59,999 ms gives 59.
    const qint64 seconds = std::max<qint64>(0, qint64(std::floor(double(start->msecsTo(now)) / 1000)));
    if (seconds < 86400)
        return CallBarWords::elapsed(double(seconds));
    // Reached from 86,400 seconds, one full day. For 93,784 seconds this gives "1 d 2:03:04":
    // minutes and seconds are padded to two digits, hours are not.
    return QString::asprintf("%lld d %lld:%02lld:%02lld", seconds / 86400, (seconds % 86400) / 3600,
                             (seconds % 3600) / 60, seconds % 60);
}

std::optional<QString> takeBlockReason(const CallbackRequestRecord &request, bool live)
{
    // Tested first, so the missing service is the reason given even for a request that someone is
    // handling.
    if (!live)
        return QStringLiteral("Phone service is unavailable right now.");
    if (request.state == u"waiting" || request.state == u"offered") {
        if (request.takeable)
            return std::nullopt;
        return QStringLiteral("The caller is still on the line.");
    }
    return QStringLiteral("Someone is already handling it.");
}

} // namespace ostrane::CallbackWords
