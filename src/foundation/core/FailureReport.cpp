/*
 * Passes the lead and userText()'s wording to the report as one string, unless report or wording
 * is absent.
 */
#include "foundation/core/FailureReport.h"

#include "foundation/core/UserText.h"

namespace ostrane {

void reportFailure(const FailureReport &report, const std::exception_ptr &failure, const QString &lead)
{
    if (!report)
        return;
    if (const std::optional<QString> text = userText(failure))
        report(lead + *text);
}

} // namespace ostrane
