#include "calling/parking/ParkedCall.h"

#include <QRegularExpression>

namespace ostrane {

CallParty ParkedCall::Caller::party(const std::optional<QString> &name, const std::optional<QString> &number)
{
    if (number && !number->isEmpty())
        return CallParty::forNumber(number, name);
    if (name && !name->isEmpty())
        return CallParty{*name, std::nullopt, std::nullopt};
    return CallParty{QStringLiteral("No caller ID"), std::nullopt, std::nullopt};
}

std::optional<int> parkSlotOfNumber(const QString &text)
{
    static const QRegularExpression slot(QRegularExpression::anchoredPattern(QStringLiteral(R"(\*?70[1-9])")));
    if (!slot.match(text).hasMatch())
        return std::nullopt;
    return text.back().digitValue();
}

} // namespace ostrane
