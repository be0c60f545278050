/*
 * Works out what the typed text would reach and words it twice: as the line under the dial field
 * and as the party a call would show. `hint` reduces the text to its keypad form and returns at
 * the first case that fits, leaving park slots and directory entries to helpers. The order decides
 * ties: a number that is both a park slot and a directory entry is named as the slot.
 */
#include "dialer/hints/DialHint.h"

#include "dialer/codes/BuiltInFeatureCode.h"
#include "dialer/text/DialText.h"
#include "dialer/text/LineText.h"
#include "foundation/phone/PhoneNumbers.h"

#include <QStringList>

#include <algorithm>

namespace ostrane::Dialer {

namespace {

const QString kSeparator = QStringLiteral(" · ");

// A free slot shows its label alone, with a party made from the digits and that label; a taken one
// adds the parked caller's name and uses that caller as the party.
DialHint parkSlotHint(int slot, const QString &keypad, const QList<ParkedCall> &parked)
{
    const QString label = u"Park slot "_qs + QString::number(slot);
    const auto occupant =
        std::find_if(parked.cbegin(), parked.cend(), [slot](const ParkedCall &call) { return call.slot == slot; });
    if (occupant == parked.cend())
        return DialHint{label, Tone::normal, HintParts{label, {}, {}}, CallParty{keypad, label, {}}};
    const CallParty party = ParkedCall::Caller::party(occupant->caller.name, occupant->caller.number);
    return DialHint{label + kSeparator + party.name, Tone::normal, HintParts{label, party.name, {}}, party};
}

DialHint directoryHint(const Dialable &dialable, const QString &keypad)
{
    const bool group = dialable.kind == Dialable::Kind::ringGroup;
    // Extension 204 of Ana reads "Ana · Ext 204". Ring group 600 named Sales reads "Sales · ring
    // group" in the text, while the parts and the party carry "Ring group 600".
    const QString rest = group ? u"Ring group "_qs + keypad : u"Ext "_qs + keypad;
    const QString label = group ? u"ring group"_qs : rest;
    QStringList text{dialable.name, label};
    if (dialable.note)
        text.append(*dialable.note);
    return DialHint{text.join(kSeparator), Tone::normal, HintParts{dialable.name, rest, dialable.note},
                    CallParty{dialable.name, rest, dialable.note}};
}

bool hasASCIILetter(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(),
                       [](QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); });
}

} // namespace

DialHint hint(const QString &text, const QList<Dialable> &dialables,
              const std::optional<MobileCallingOptions::Line> &line, const QList<ParkedCall> &parked)
{
    if (text.isEmpty())
        return DialHint{};
    const QString keypad = keypadDigits(text);

    // Tested before the other numbers, so no slot, code or directory entry can take the place of
    // the emergency hint.
    if (keypad == u"911") {
        return DialHint{u"Emergency · reports "_qs + emergencyAddress(line), Tone::danger, std::nullopt,
                        CallParty{u"911"_qs, u"Emergency"_qs, std::nullopt}};
    }
    if (const std::optional<int> slot = parkSlotOfNumber(keypad))
        return parkSlotHint(*slot, keypad, parked);

    const QList<BuiltInFeatureCode> &codes = builtInFeatureCodes();
    const auto code = std::find_if(codes.cbegin(), codes.cend(),
                                   [&keypad](const BuiltInFeatureCode &row) { return row.code == keypad; });
    if (code != codes.cend())
        return DialHint{code->name, Tone::normal, HintParts{code->name, keypad, {}}, CallParty{keypad, code->name, {}}};

    const auto dialable = std::find_if(dialables.cbegin(), dialables.cend(),
                                       [&keypad](const Dialable &entry) { return entry.number == keypad; });
    if (dialable != dialables.cend())
        return directoryHint(*dialable, keypad);

    if (hasASCIILetter(text)) {
        // Up to six keys of pure letters pass for a name search and get the empty, muted hint.
        // "SALES" (5) shows nothing, while "FLOWERS" (7) shows "Dials" and its number, as does
        // text that mixes letters and digits at any length.
        if (isAllLetters(text) && keypad.size() <= 6)
            return DialHint{};
        const QString dials = u"Dials "_qs + formatPhoneNumber(keypad);
        return DialHint{dials, Tone::normal, HintParts{dials, {}, {}}, CallParty{formatPhoneNumber(keypad), {}, {}}};
    }

    // From ten digits on the number is put in phone form; a shorter one stays as its keypad
    // digits. The line itself is left empty, but the party is still filled in for the call.
    const QString name = digitCount(keypad) >= 10 ? formatPhoneNumber(keypad) : keypad;
    return DialHint{QString(), Tone::normal, std::nullopt, CallParty{name, std::nullopt, std::nullopt}};
}

} // namespace ostrane::Dialer
