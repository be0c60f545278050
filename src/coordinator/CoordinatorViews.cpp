/*
 * Flattens a calling line into a map whose keys are the names the views read.
 */
#include "coordinator/CoordinatorViews.h"

namespace ostrane::CoordinatorViews {

QVariantMap line(const MobileCallingOptions::Line &line)
{
    // Optional fields get a plain default, so a view finds all seven keys whatever the server left
    // out.
    return {
        {QStringLiteral("id"), line.id},
        {QStringLiteral("number"), line.number},
        {QStringLiteral("displayName"), line.display_name},
        {QStringLiteral("label"), line.label()},
        {QStringLiteral("callerId"), line.caller_id.value_or(QString())},
        {QStringLiteral("ready"), line.ready.value_or(true)},
        {QStringLiteral("reason"), line.reason.value_or(QString())},
    };
}

} // namespace ostrane::CoordinatorViews
