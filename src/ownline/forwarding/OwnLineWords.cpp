/*
 * Words a line's recording policy and its forwarding rules in fixed English. The summary of a rule
 * builds on the target's words, and only extension targets are looked up in the routing names; the
 * other types give a formatted number or a set phrase.
 */
#include "ownline/forwarding/OwnLineWords.h"

#include "foundation/phone/PhoneNumbers.h"

#include <QStringList>

namespace ostrane::OwnLineWords {

QString recordingPolicySentence(const PhoneLine &line)
{
    QStringList words;
    if (line.record_inbound)
        words << QStringLiteral("incoming");
    if (line.record_outbound)
        words << QStringLiteral("outgoing");
    if (line.record_local)
        words << QStringLiteral("internal");
    QString sentence;
    if (words.isEmpty()) {
        sentence = u"calls aren’t recorded."_qs;
    } else {
        // The English list pattern: "a", "a and b", "a, b, and c".
        QString list = words.constFirst();
        // A single word stays as set above. With inbound and local recording on, the list reads
        // "incoming and internal".
        if (words.size() == 2)
            list = words[0] + u" and "_qs + words[1];
        else if (words.size() == 3)
            list = words[0] + u", "_qs + words[1] + u", and "_qs + words[2];
        sentence = list + u" calls are recorded."_qs;
    }
    if (line.recording_managed_by_company)
        return u"Managed by your company: "_qs + sentence;
    // The sentence is built in lower case so that it can follow the company prefix; standing alone
    // it needs its first letter raised, so "calls aren’t recorded." becomes "Calls aren’t
    // recorded."
    return sentence.left(1).toUpper() + sentence.mid(1);
}

QString targetWords(const Target &target, const RoutingNames &names)
{
    const QString &type = target.type;
    if (type == u"phone_number")
        return formatPhoneNumber(target.number);
    if (type == u"extension") {
        const std::optional<RoutingEntry> entry = names.findEntry(target);
        // The names may lack the entry, for instance while the extension list is unread, so a
        // general phrase stands in for it.
        if (!entry)
            return QStringLiteral("another extension");
        // An entry named "Front desk" with number 104 reads "Front desk (ext 104)".
        return entry->number ? entry->name + u" (ext "_qs + *entry->number + u')' : entry->name;
    }
    if (type == u"voicemail")
        return QStringLiteral("voicemail");
    if (type == u"ring_group")
        return QStringLiteral("a ring group");
    if (type == u"auto_attendant")
        return QStringLiteral("a menu");
    if (type == u"queue")
        return QStringLiteral("a call queue");
    if (type == u"call_flow")
        return QStringLiteral("a call flow");
    // A type not handled above still gets a phrase, so the summary never ends after "To".
    return QStringLiteral("somewhere else");
}

QString summary(const ForwardRuleValue &value, const RoutingNames &names)
{
    if (!value.enabled)
        return QStringLiteral("Off");
    // Has to precede the line below, which dereferences the target.
    if (!value.target)
        return QStringLiteral("On");
    QString text = u"To "_qs + targetWords(*value.target, names);
    if (value.confirm.value_or(false))
        text += u" · Press 1 to accept"_qs;
    return text;
}

} // namespace ostrane::OwnLineWords
