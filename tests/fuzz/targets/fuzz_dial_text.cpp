// Phone links and dial text: whatever a link or a pasted text holds, what would be dialed is
// ASCII digits, "*", "#" and one leading "+" only, and an extension ASCII digits only.
#include "FuzzInput.h"

#include "dialer/text/DialText.h"
#include "dialer/text/TypedNumbers.h"
#include "foundation/core/Errors.h"
#include "shell/links/PhoneLink.h"

using namespace ostrane;

namespace {

// The ASCII test comes first because QChar::isDigit() and isLetter() also accept characters of
// other scripts. A "+" passes only at index 0. Empty text passes too, so callers that need a
// character test for that themselves.
bool dialable(const QString &text, bool lettersAllowed)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const bool ascii = c.unicode() < 128;
        if (!ascii)
            return false;
        if (c.isDigit() || c == u'*' || c == u'#' || (c == u'+' && i == 0) || (lettersAllowed && c.isLetter()))
            continue;
        return false;
    }
    return true;
}

// Runs on the raw input and again on the number taken from a link, so it must hold for text of
// either origin.
void check(const QString &text)
{
    const Dialer::SplitNumber split = Dialer::splitExtension(text);
    // Letters are allowed in the split number, whereas dialString() below must give none.
    if (!dialable(split.number, true) || split.number.size() > 33)
        fuzz::fail("splitExtension kept characters a phone cannot dial");
    if (split.extension
        && (split.extension->isEmpty() || split.extension->size() > 6 || !dialable(*split.extension, false)
            || split.extension->contains(u'+')))
        fuzz::fail("an extension that is not 1 to 6 ASCII digits");
    // What the dial field shows, the formatted number and the extension as typed, splits alike.
    if (const QString tail = Dialer::extensionTail(text); !tail.isEmpty()) {
        // Formatting may add punctuation to the number, but splitting the formatted number with
        // its tail must give back the same number and extension.
        const Dialer::SplitNumber shown = Dialer::splitExtension(Dialer::formatTyped(split.number) + tail);
        if (shown.number != split.number || shown.extension != split.extension)
            fuzz::fail("the dial field's text splits otherwise than the text typed");
    }
    const QString dial = Dialer::dialString(text);
    if (!dialable(dial, false) || dial.size() > 33)
        fuzz::fail("dialString kept characters a phone cannot dial");
    // No value is an accepted answer; a value must have 12 characters, the "+1" and ten more.
    if (const std::optional<QString> e164 = Dialer::northAmericanE164(text)) {
        if (e164->size() != 12 || !e164->startsWith(u"+1") || !dialable(*e164, false))
            fuzz::fail("northAmericanE164 gave something else than +1 and ten ASCII digits");
    }
    // The results are not looked at; the calls only have to return for any text.
    Dialer::keypadDigits(text);
    Dialer::lastTenDigits(text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString input = fuzz::text(data, size);
    check(input);
    // ValidationError is the one exception accepted as a refusal; another type would escape and
    // end the run. fuzz::fail() ends in qFatal(), which does not throw, so this catch cannot hide
    // a failed property.
    try {
        if (const std::optional<PhoneLink::Target> link = PhoneLink::target(input)) {
            if (!dialable(link->number, false) || link->number.size() > 33)
                fuzz::fail("a phone link gave characters a phone cannot dial");
            if (link->extension
                && (link->extension->isEmpty() || link->extension->size() > 6 || !dialable(*link->extension, false)
                    || link->extension->contains(u'+')))
                fuzz::fail("a phone link gave an extension that is not 1 to 6 ASCII digits");
            check(link->number);
        }
    } catch (const ValidationError &) {
        // Refused with its reason: nothing is dialled.
    }
    return 0;
}
