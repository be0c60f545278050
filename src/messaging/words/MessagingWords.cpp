/*
 * Turns message states, server codes and exceptions into the sentences shown to people, and
 * answers a few small questions about numbers and users. The wording sits in three constant
 * tables, looked up by the codes that messages and errors carry. The functions keep no state
 * between calls. Where a code is not listed, each lookup has its own answer: an empty string, a
 * general sentence or an empty optional that lets the caller go on to its next rule.
 */
#include "messaging/words/MessagingWords.h"

#include "foundation/api/APIError.h"
#include "foundation/core/Errors.h"
#include "foundation/core/UserText.h"

#include <QHash>
#include <QLocale>

namespace ostrane {

namespace {

/// A send that may or may not have reached the server: the same key again cannot send twice.
QString unknownSendOutcome()
{
    return QStringLiteral("We couldn't tell whether it was sent. Press Send again: it won't be sent twice.");
}

// "failed" is not listed because failureText builds that wording with a reason. The table is built
// on first use and lives until the program ends, so returning a reference is sound.
const QHash<QString, QString> &statusWords()
{
    static const QHash<QString, QString> words{
        {QStringLiteral("queued"), QStringLiteral("Queued")},
        {QStringLiteral("sending"), QStringLiteral("Sending\u2026")},
        {QStringLiteral("sent"), QStringLiteral("Sent")},
        {QStringLiteral("delivered"), QStringLiteral("Delivered")},
        {QStringLiteral("unconfirmed"), QStringLiteral("May not have been sent")},
    };
    return words;
}

// The "other" entry must stay: failureReason uses it for codes that are missing or not listed.
const QHash<QString, QString> &failureReasons()
{
    static const QHash<QString, QString> reasons{
        {QStringLiteral("opted_out"), QStringLiteral("They opted out")},
        {QStringLiteral("texting_off"), QStringLiteral("Texting was turned off for this number")},
        {QStringLiteral("invalid_number"), QStringLiteral("Not a valid number")},
        {QStringLiteral("unreachable_destination"), QStringLiteral("Couldn't reach their phone")},
        {QStringLiteral("carrier_rejected"), QStringLiteral("The carrier rejected it")},
        {QStringLiteral("media_rejected"), QStringLiteral("The image was rejected")},
        {QStringLiteral("vendor_unreachable"), QStringLiteral("Couldn't reach the texting service")},
        {QStringLiteral("other"), QStringLiteral("It couldn't be sent")},
    };
    return reasons;
}

// Shared by two situations, a thread that cannot be replied to and a send that was refused, so
// each text must read well in both.
const QHash<QString, QString> &sendRefusals()
{
    static const QHash<QString, QString> texts{
        {QStringLiteral("messaging_receive_only"),
         QStringLiteral("This number can receive texts but can't send them yet.")},
        {QStringLiteral("messaging_opted_out"),
         QStringLiteral("They replied STOP and can't be texted until they text START.")},
        {QStringLiteral("messaging_group_reply"), QStringLiteral("Replying to group texts isn't available yet.")},
        {QStringLiteral("messaging_not_textable"), QStringLiteral("This sender can't receive replies.")},
        {QStringLiteral("messaging_texting_off"),
         QStringLiteral("That number can't send texts. Choose another number to reply from.")},
        {QStringLiteral("messaging_vendor_unavailable"),
         QStringLiteral("Texting isn't available right now. Try again later, or call them.")},
    };
    return texts;
}

} // namespace

// A status outside the table gives an empty string.
QString MessagingWords::statusWord(const QString &status)
{
    return statusWords().value(status);
}

// Covers more than failures: an outbound "delivered" gives "Delivered", and an outbound "failed"
// with the code "opted_out" gives "Failed · They opted out". Messages in another direction give an
// empty string.
QString MessagingWords::failureText(const Message &message)
{
    if (message.direction != u"outbound")
        return {};
    if (message.status == u"failed")
        return QStringLiteral("Failed \u00B7 ") + failureReason(message.failure_code);
    return statusWord(message.status);
}

QString MessagingWords::failureReason(const std::optional<QString> &failureCode)
{
    const QHash<QString, QString> &reasons = failureReasons();
    return reasons.value(failureCode.value_or(QString()), reasons.value(QStringLiteral("other")));
}

// An empty result leaves the choice to the caller: replyBlockedText puts in a general sentence,
// and sendFailureText goes on to its other rules.
std::optional<QString> MessagingWords::sendRefusal(const QString &code)
{
    const auto found = sendRefusals().constFind(code);
    if (found == sendRefusals().constEnd())
        return std::nullopt;
    return *found;
}

QString MessagingWords::replyBlockedText(const QString &code)
{
    return sendRefusal(code).value_or(QStringLiteral("Replies aren\u2019t available for this thread."));
}

bool MessagingWords::offersCall(const QString &code)
{
    return code == u"messaging_receive_only" || code == u"messaging_vendor_unavailable";
}

// Goes from the most specific knowledge to the least: the server's code, then the HTTP status,
// then the error's own description. `error` must hold an exception, since rethrowing a null
// pointer is undefined.
std::optional<QString> MessagingWords::sendFailureText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const APIError &apiError) {
        // Looked at before the status, because a known code says more. A 503 with
        // "messaging_vendor_unavailable" gets that refusal's text, while a 503 with an unlisted
        // code falls through to the unknown outcome below.
        if (const std::optional<QString> code = apiError.code()) {
            if (std::optional<QString> refusal = sendRefusal(*code))
                return refusal;
            // This code and the next are kept out of the refusal table, so replyBlockedText does
            // not use their wording.
            if (*code == u"messaging_rate_limited")
                return QStringLiteral("Your account has sent 200 texts in the last hour. Try again in a little while.");
            if (*code == u"submission_conflict")
                return QStringLiteral("That send changed after it started. Press Send again.");
        }
        if (apiError.status() == 413)
            return QStringLiteral("The images are over 500 KB in total. Remove one and try again.");
        // A server error does not show whether the text was taken before things went wrong, so the
        // person is told to repeat it under the same key. Lower statuses use the error's
        // description.
        if (apiError.status() >= 500)
            return unknownSendOutcome();
        return apiError.description();
    } catch (const NetworkError &networkError) {
        // Lost after the whole text went out: the server may have sent it.
        if (networkError.bodySent())
            return unknownSendOutcome();
        return networkError.description();
    } catch (...) {
        return userText(std::current_exception());
    }
}

// An empty result means there is nothing to point out. Text appears when a number still has to be
// chosen, or when the reply leaves from another number than the one texted: with the labels Sales
// and Support, "They texted Sales. This reply comes from Support."
MessagingWords::ReplyFrom MessagingWords::replyFromText(const MessageThread &thread,
                                                        const QList<MessagingNumber> &numbers,
                                                        const std::optional<QString> &fromNumberId)
{
    const std::optional<MessagingNumber> texted = thread.textedNumber(numbers);
    if (!texted)
        return {};
    if (!fromNumberId) {
        return {.mustChoose = true,
                .text = QStringLiteral("They texted ") + texted->label()
                    + QStringLiteral(", which can't send. Choose a number to reply from.")};
    }
    // Replying from the number that was texted is the expected case and needs no words.
    if (*fromNumberId == texted->id)
        return {};
    for (const MessagingNumber &number : numbers) {
        if (number.id == *fromNumberId) {
            return {.text = QStringLiteral("They texted ") + texted->label()
                        + QStringLiteral(". This reply comes from ") + number.label() + u'.'};
        }
    }
    // The chosen id is not among the numbers, so there is no label to name.
    return {};
}

// Without a user the answer is false. A partner is turned down even when an owner or admin.
bool MessagingWords::isMessagingManager(const std::optional<QuorvelUser> &user)
{
    return user && user->isOwnerOrAdmin() && user->user_type != u"partner";
}

// Only the count of digits and a leading 1 are checked, not whether the number exists. "(212)
// 555-0123" has ten digits and gives "+12125550123"; "1-212-555-0123" has eleven and gives the
// same. Seven digits give nothing.
std::optional<QString> MessagingWords::northAmericanNumber(const QString &typed)
{
    QString digits;
    for (const QChar c : typed) {
        // Compared with the range 0 to 9 because QChar::isDigit would also accept digits of other
        // scripts. Everything else typed is skipped, a plus sign and letters included.
        if (c >= u'0' && c <= u'9')
            digits += c;
    }
    if (digits.size() == 10)
        return QStringLiteral("+1") + digits;
    if (digits.size() == 11 && digits.startsWith(u'1'))
        return u'+' + digits;
    return std::nullopt;
}

std::optional<QString> MessagingWords::companyNumberLabel(const QList<MessagingNumber> &numbers,
                                                          const ThreadSummary &thread)
{
    const auto texting =
        std::count_if(numbers.cbegin(), numbers.cend(), [](const MessagingNumber &number) { return number.texting; });
    // With fewer than two texting numbers there is nothing to tell apart. A thread without a last
    // message has no number to look up.
    if (texting < 2 || !thread.last_message)
        return std::nullopt;
    // Searches the whole list, not just the texting numbers, so a number that no longer texts
    // still gets its label.
    for (const MessagingNumber &number : numbers) {
        if (number.id == thread.last_message->did_id)
            return number.label();
    }
    return std::nullopt;
}

QString MessagingWords::fileSizeText(qint64 bytes)
{
    // The locale is fixed, so sizes read the same whatever the system's language. Units are steps
    // of 1000 with one decimal: 1500 bytes become 1.5 kB.
    return QLocale(QLocale::English, QLocale::UnitedStates).formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

} // namespace ostrane
