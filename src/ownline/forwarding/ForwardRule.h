#pragma once

#include "foundation/api/JSONValue.h"
#include "foundation/records/PhoneLine.h"

#include <QList>
#include <QString>

#include <optional>

namespace ostrane {

/// The four personal forwarding rules of a line, in their order.
enum class ForwardRule { always, noAnswer, busy, offline };

namespace forwarding {

QList<ForwardRule> allRules();
/// The rule's key in `personal_forward`: "always", "no_answer", "busy", "offline".
QString ruleKey(ForwardRule rule);
/// The rule of exactly that key; none for any other text.
std::optional<ForwardRule> ruleFromKey(const QString &key);
/// Only the rules for every call and for no answer may ask whoever answers to press 1.
bool allowsConfirm(ForwardRule rule);
/// The rule's value as the line carries it.
const ForwardRuleValue &valueOf(const Forwards &forwards, ForwardRule rule);

/// The rule's value as it is sent inside `personal_forward`: {"enabled", "target" (an object,
/// or null), "confirm" for the rules that allow it}. A typed phone number is normalised (any id
/// dropped); an empty one means no target. Throws ValidationError for a rule turned on without
/// a target, and for a number the normaliser refuses while the rule is turned on; a rule being
/// turned off drops a refused number and goes out without a target, so it can always be
/// switched off.
JSONObject ruleBody(ForwardRule rule, bool enabled, std::optional<Target> target, bool confirm);

/// The whole change of one rule for the line: {"personal_forward": {key: ruleBody(…)}}.
JSONObject lineChange(ForwardRule rule, bool enabled, std::optional<Target> target, bool confirm);

} // namespace forwarding

} // namespace ostrane
