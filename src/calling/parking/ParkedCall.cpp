/*
 * Builds the texts that show a parked call and reads a slot back out of a dialled number. `now`
 * comes from the caller, so the elapsed times follow from the arguments and the stored `since`
 * alone. A `since` that is missing or does not parse leaves the time out of the text.
 */
#include "calling/parking/ParkedCall.h"

#include "calling/words/CallBarWords.h"
#include "foundation/dates/QuorvelDate.h"

#include <QRegularExpression>
#include <QStringList>

namespace ostrane {

CallParty ParkedCall::Caller::party(const std::optional<QString> &name, const std::optional<QString> &number)
{
    // An empty string counts as missing, so an empty number falls through to the name.
    if (number && !number->isEmpty())
        return CallParty::forNumber(number, name);
    if (name && !name->isEmpty())
        return CallParty{*name, std::nullopt, std::nullopt};
    return CallParty{QStringLiteral("No caller ID"), std::nullopt, std::nullopt};
}

QString ParkedCall::toastText(const std::optional<qint64> &slot, const QString &name)
{
    // The slot follows "70" as it is: slot 3 reads "Parked in 703".
    const QString where = slot ? QStringLiteral("Parked in 70") + QString::number(*slot) : QStringLiteral("Parked");
    return where + QStringLiteral(" · ") + name;
}

QString ParkedCall::slotStatusText(const std::optional<ParkedCall> &call, const QDateTime &now)
{
    if (!call)
        return QStringLiteral("Free");
    if (call->since) {
        // elapsed() is given seconds: 90,000 ms since parking becomes 90.0.
        if (const auto parked = QuorvelDate::parse(*call->since))
            return QStringLiteral("Parked ") + CallBarWords::elapsed(double(parked->msecsTo(now)) / 1000.0);
    }
    return QStringLiteral("Parked");
}

QString ParkedCall::lineText(const QDateTime &now) const
{
    QStringList parts{QStringLiteral("Slot ") + number};
    if (since) {
        if (const auto parked = QuorvelDate::parse(*since))
            parts << CallBarWords::elapsed(double(parked->msecsTo(now)) / 1000.0);
    }
    if (parked_by)
        parts << QStringLiteral("parked by ") + parked_by->name;
    return parts.join(QStringLiteral(" · "));
}

std::optional<int> parkSlotOfNumber(const QString &text)
{
    static const QRegularExpression slot(QRegularExpression::anchoredPattern(QStringLiteral(R"(\*?70[1-9])")));
    if (!slot.match(text).hasMatch())
        return std::nullopt;
    // The match guarantees a last character from 1 to 9, so "*705" gives 5 and back() is not
    // called on an empty text.
    return text.back().digitValue();
}

} // namespace ostrane
