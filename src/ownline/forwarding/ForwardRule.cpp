/*
 * Translates the forwarding rules to and from their keys, finds their values on a line and builds
 * the JSON that changes one rule. lineChange puts what ruleBody makes under the rule's key.
 * ruleBody settles the target before it writes anything, so a refused change throws before a body
 * exists.
 */
#include "ownline/forwarding/ForwardRule.h"

#include "foundation/core/Errors.h"
#include "foundation/core/TextCharacters.h"
#include "foundation/phone/PhoneNumbers.h"

namespace ostrane::forwarding {

QList<ForwardRule> allRules()
{
    return {ForwardRule::always, ForwardRule::noAnswer, ForwardRule::busy, ForwardRule::offline};
}

QString ruleKey(ForwardRule rule)
{
    switch (rule) {
    case ForwardRule::always:
        return QStringLiteral("always");
    case ForwardRule::noAnswer:
        return QStringLiteral("no_answer");
    case ForwardRule::busy:
        return QStringLiteral("busy");
    case ForwardRule::offline:
        return QStringLiteral("offline");
    }
    return {};
}

std::optional<ForwardRule> ruleFromKey(const QString &key)
{
    // Searching through ruleKey keeps both directions in step: a key is spelled in one place, and
    // a new rule has to be added to allRules to be found.
    for (const ForwardRule rule : allRules()) {
        if (ruleKey(rule) == key)
            return rule;
    }
    return std::nullopt;
}

bool allowsConfirm(ForwardRule rule)
{
    return rule == ForwardRule::always || rule == ForwardRule::noAnswer;
}

const ForwardRuleValue &valueOf(const Forwards &forwards, ForwardRule rule)
{
    switch (rule) {
    case ForwardRule::always:
        return forwards.always;
    case ForwardRule::noAnswer:
        return forwards.no_answer;
    case ForwardRule::busy:
        return forwards.busy;
    case ForwardRule::offline:
        break;
    }
    return forwards.offline;
}

JSONObject ruleBody(ForwardRule rule, bool enabled, std::optional<Target> target, bool confirm)
{
    // Only typed phone numbers are rewritten; a target of another type keeps its id and number as
    // given.
    if (target && target->type == u"phone_number") {
        const QString raw = target->number.value_or(QString());
        const QString typed = trimmedBlanks(raw).toString();
        if (typed.isEmpty()) {
            // Blanks alone count as no target: a rule being turned on then fails the check below,
            // and one being turned off is sent with null.
            target.reset();
        } else {
            try {
                target = Target{
                    .type = QStringLiteral("phone_number"), .id = std::nullopt, .number = normalizedPhoneNumber(typed)};
            } catch (const ValidationError &) {
                // Rethrown so that the caller gets the normaliser's own reason instead of the
                // general message below.
                if (enabled)
                    throw;
                target.reset();
            }
        }
    }
    // Has to come after the clean-up above, because a blank number counts as missing only once the
    // target is reset.
    if (enabled && !target)
        throw ValidationError(QStringLiteral("Enter a number to forward to."));
    JSONObject body{{QStringLiteral("enabled"), enabled}};
    if (target) {
        JSONObject object{{QStringLiteral("type"), target->type}};
        if (target->id)
            object.insert(QStringLiteral("id"), *target->id);
        if (target->number)
            object.insert(QStringLiteral("number"), *target->number);
        body.insert(QStringLiteral("target"), std::move(object));
    } else {
        body.insert(QStringLiteral("target"), nullptr);
    }
    // The busy and offline rules get no "confirm" key at all. For always or noAnswer with an
    // extension as target, the key is sent as false even when confirm is true.
    if (allowsConfirm(rule))
        body.insert(QStringLiteral("confirm"), confirm && target && target->type == u"phone_number");
    return body;
}

JSONObject lineChange(ForwardRule rule, bool enabled, std::optional<Target> target, bool confirm)
{
    return {{QStringLiteral("personal_forward"),
             JSONObject{{ruleKey(rule), ruleBody(rule, enabled, std::move(target), confirm)}}}};
}

} // namespace ostrane::forwarding
