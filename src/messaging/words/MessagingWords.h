#pragma once

#include "foundation/records/QuorvelUser.h"
#include "messaging/records/Message.h"
#include "messaging/records/MessageThread.h"

#include <QString>

#include <exception>
#include <optional>

namespace ostrane {

/// The words of the texting screens that belong to no one view: status lines of texts, the
/// reasons of failed sends, refused sends, the reply-from note, and two small predicates.
/// Pure; any thread.
class MessagingWords
{
public:
    MessagingWords() = delete;

    /// What the composer says about the number a reply goes out from.
    struct ReplyFrom {
        /// The reply cannot go out as chosen: a number must be chosen.
        bool mustChoose = false;
        std::optional<QString> text;
        bool operator==(const ReplyFrom &) const = default;
    };

    /// "Queued", "Sending…", "Sent", "Delivered", "May not have been sent"; empty otherwise.
    static QString statusWord(const QString &status);
    /// Why a text failed; a missing or unknown code reads "It couldn't be sent".
    static QString failureReason(const std::optional<QString> &failureCode);
    /// The status line of an outbound text ("Delivered", "Failed · They opted out"); empty
    /// for inbound texts and unknown states.
    static QString failureText(const Message &message);
    /// The text of a send-refusal code of the messaging API, when it is one of the known ones.
    static std::optional<QString> sendRefusal(const QString &code);
    /// The composer's line for a thread's `reply_blocked` code.
    static QString replyBlockedText(const QString &code);
    /// After these refusals calling the customer is offered instead.
    static bool offersCall(const QString &code);
    /// The user's text for an error thrown by a send (a reply or a new conversation); none for
    /// a cancellation, which shows nothing.
    static std::optional<QString> sendFailureText(const std::exception_ptr &error);
    static ReplyFrom replyFromText(const MessageThread &thread, const QList<MessagingNumber> &numbers,
                                   const std::optional<QString> &fromNumberId);
    /// An owner or admin who is not a partner's user.
    static bool isMessagingManager(const std::optional<QuorvelUser> &user);
    /// Typed text read as a North American number in E.164 form: the ASCII digits only, ten
    /// of them ("+1…") or eleven beginning with 1 ("+…"); none otherwise.
    static std::optional<QString> northAmericanNumber(const QString &typed);
    /// The label of the company number a thread's last text went through, when the company
    /// texts from two numbers or more.
    static std::optional<QString> companyNumberLabel(const QList<MessagingNumber> &numbers,
                                                     const ThreadSummary &thread);
    /// The size of a file or an image in decimal units (a kilobyte is 1,000 bytes), worded in
    /// US English whatever the machine's locale, as every other text of the app.
    static QString fileSizeText(qint64 bytes);
};

} // namespace ostrane
