/*
 * Computes what the composer shows from the store on each read, and turns user actions into
 * changes of the store's drafts or into requests. Only the From choice, the note, the error and
 * the mode are held here. `follow` relays the store's signals as a few broad ones, so one
 * `replyChanged` makes all reply properties be read again. Draft access goes by `m_threadId`,
 * which `threadMaybeChanged` moves on when another thread opens.
 */
#include "conversations/compose/ComposerState.h"
#include "conversations/thread/TaskOutcome.h"

#include "conversations/screen/MessagingAccess.h"
#include "coordinator/CallBack.h"
#include "foundation/core/Detach.h"
#include "foundation/core/Errors.h"
#include "foundation/core/TextCharacters.h"
#include "foundation/session/QuorvelSession.h"
#include "messaging/images/MessageImages.h"
#include "messaging/words/MessagingWords.h"

#include <QCoro/QCoroTask>

#include <algorithm>

namespace ostrane {

namespace {

// `attach` compares error descriptions with this text to tell an unreadable file from other
// failures, so it must match the reader's wording exactly.
const QString kUnreadable = u"The image couldn’t be read."_qs;

} // namespace

ComposerState::ComposerState(QObject *parent)
    : ThreadObjects(parent)
{
    // Some reply properties depend on the session or the calls object, so a change of those
    // objects must refresh them even when there is no store.
    connect(this, &ThreadObjects::objectsChanged, this, &ComposerState::replyChanged);
}

ComposerState::~ComposerState() = default;

QString ComposerState::withSavedReply(const QString &draft, const QString &body)
{
    QString text = draft;
    // "Hi" and "Thanks" give "Hi Thanks", while "Hi" with a line feed after it gets no space. A
    // tab at the end does not count and is followed by a space.
    if (!text.isEmpty() && !text.endsWith(u' ') && !text.endsWith(u'\n'))
        text += u' ';
    return text + body;
}

void ComposerState::follow()
{
    if (calls())
        keep(connect(calls(), &MacCallCoordinator::readinessChanged, this, &ComposerState::replyChanged));
    if (store()) {
        // Taking the id here makes the open thread the current one, so a later `threadChanged` for
        // the same thread does not clear the note.
        m_threadId = threadId();
        keep(connect(store(), &MessagingStore::threadChanged, this, &ComposerState::threadMaybeChanged));
        for (auto signal :
             {&MessagingStore::sendingChanged, &MessagingStore::numbersChanged, &MessagingStore::assigneesChanged})
            keep(connect(store(), signal, this, &ComposerState::replyChanged));
        keep(connect(&store()->drafts(), &ReplyDrafts::changed, this, &ComposerState::replyChanged));
        keep(connect(&store()->savedReplies(), &SavedReplies::changed, this, &ComposerState::savedRepliesChanged));
    }
    // Sent even without a store, so the screen drops values read from the objects before.
    Q_EMIT replyChanged();
    Q_EMIT savedRepliesChanged();
}

QString ComposerState::threadId() const
{
    return store() && store()->thread() ? store()->thread()->summary.id : QString();
}

void ComposerState::threadMaybeChanged()
{
    const QString id = threadId();
    // An empty id is not a switch: going from t1 to no thread and back to t1 keeps the note and
    // the From choice, and only the arrival of t2 clears them.
    if (id != m_threadId && !id.isEmpty()) {
        // Another thread: its own draft shows; the rest of what was written here goes.
        m_threadId = id;
        // Without a choice, `sendingNumber` falls back to the new thread's default number.
        m_fromID.reset();
        m_note.clear();
        m_writingNote = false;
        setError({});
        Q_EMIT noteChanged();
    }
    // The same thread may have a new status, assignee or block, so this is sent without a switch
    // too.
    Q_EMIT replyChanged();
}

void ComposerState::setError(const QString &error)
{
    if (m_error == error)
        return;
    m_error = error;
    Q_EMIT errorChanged();
}

QString ComposerState::draft() const
{
    return store() && !m_threadId.isEmpty() ? store()->drafts().text(m_threadId) : QString();
}

void ComposerState::setDraft(const QString &text)
{
    // Unchanged text returns early, so a field writing back what it just read does not clear the
    // error. `replyChanged` is not sent here; it is relayed from the drafts' own signal.
    if (!store() || m_threadId.isEmpty() || text == draft())
        return;
    store()->drafts().setText(m_threadId, text);
    setError({});
}

QVariantList ComposerState::images() const
{
    QVariantList shown;
    if (!store() || m_threadId.isEmpty())
        return shown;
    for (const MessageImage &image : store()->drafts().images(m_threadId)) {
        // The id is written without braces, a form that `removeImage` can parse back into a
        // `QUuid`.
        shown.append(QVariantMap{
            {u"id"_qs, image.id.toString(QUuid::WithoutBraces)},
            {u"name"_qs, image.name},
            {u"size"_qs, MessagingWords::fileSizeText(image.data.size())},
        });
    }
    return shown;
}

bool ComposerState::canAttach() const
{
    return store() && !m_threadId.isEmpty() && store()->drafts().images(m_threadId).size() < MessageImages::kMaxImages;
}

// The user's choice wins over the thread's default, but it must still be among the texting
// numbers. If n2 was chosen and only n1 remains, the result is none, not the default, and
// `canSend` turns false.
std::optional<MessagingNumber> ComposerState::sendingNumber() const
{
    if (!store() || !store()->thread())
        return std::nullopt;
    const std::optional<QString> wanted = m_fromID ? m_fromID : store()->thread()->default_from_number_id;
    if (!wanted)
        return std::nullopt;
    for (const MessagingNumber &number : store()->textingNumbers()) {
        if (number.id == *wanted)
            return number;
    }
    return std::nullopt;
}

bool ComposerState::canSend() const
{
    // `send` relies on this test to dereference both the store and the sending number.
    return store() && !m_threadId.isEmpty() && !store()->sending() && sendingNumber()
        && !store()->drafts().draft(m_threadId).isBlank();
}

QVariantList ComposerState::fromChoices() const
{
    QVariantList choices;
    if (!store())
        return choices;
    for (const MessagingNumber &number : store()->textingNumbers())
        choices.append(QVariantMap{{u"value"_qs, number.id}, {u"title"_qs, u"From "_qs + number.label()}});
    return choices;
}

QString ComposerState::fromSelection() const
{
    const std::optional<MessagingNumber> number = sendingNumber();
    return number ? number->id : QString();
}

QString ComposerState::fromText() const
{
    if (!store() || !store()->thread())
        return {};
    const std::optional<MessagingNumber> number = sendingNumber();
    // `fromWarning` passes the same arguments, so the text and its warning always come from the
    // same decision. Keep the two calls alike.
    return MessagingWords::replyFromText(*store()->thread(), store()->numbers(),
                                         number ? std::optional<QString>(number->id) : std::nullopt)
        .text.value_or(QString());
}

bool ComposerState::fromWarning() const
{
    if (!store() || !store()->thread())
        return false;
    const std::optional<MessagingNumber> number = sendingNumber();
    return MessagingWords::replyFromText(*store()->thread(), store()->numbers(),
                                         number ? std::optional<QString>(number->id) : std::nullopt)
        .mustChoose;
}

QString ComposerState::hint() const
{
    QStringList parts{u"Ctrl+Return sends."_qs};
    if (!store() || !store()->thread())
        return parts.constFirst();
    const ThreadSummary &summary = store()->thread()->summary;
    const std::optional<QString> me = store()->myUserID();
    // The assignment hint needs the signed-in user to be among the possible assignees; an unknown
    // user gets no such hint.
    const bool assignable = me
        && std::any_of(store()->assignees().cbegin(), store()->assignees().cend(),
                       [&me](const MessagingPerson &person) { return person.id == *me; });
    if (assignable && !summary.assignee)
        parts.append(u"Sending assigns it to you."_qs);
    if (summary.status == u"done")
        parts.append(u"Sending reopens this thread."_qs);
    // An unassigned thread that is done, read by an assignable user, gives "Ctrl+Return sends.
    // Sending assigns it to you. Sending reopens this thread."
    return parts.join(u' ');
}

QString ComposerState::fieldLabel() const
{
    return store() && store()->thread() ? u"Message to "_qs + store()->thread()->summary.title() : QString();
}

QString ComposerState::blockedText() const
{
    if (!store() || !store()->thread() || !store()->thread()->reply_blocked)
        return {};
    return MessagingWords::replyBlockedText(*store()->thread()->reply_blocked);
}

bool ComposerState::showsBlockedCall() const
{
    if (!store() || !store()->thread() || !store()->thread()->reply_blocked)
        return false;
    // The order matters: `calls()` is tested for null before its readiness is read. The button
    // needs a customer number and calling that is ready.
    return MessagingWords::offersCall(*store()->thread()->reply_blocked) && store()->thread()->summary.customerNumber()
        && calls() && calls()->unavailableReason().kind == CallingReadiness::Kind::ready;
}

bool ComposerState::showsModePicker() const
{
    return MessagingAccess::canChoose(session() ? session()->user() : std::nullopt);
}

void ComposerState::setWritingNote(bool writingNote)
{
    if (m_writingNote == writingNote)
        return;
    // Only the mode changes; the note's text stays, so switching to the reply and back loses
    // nothing.
    m_writingNote = writingNote;
    Q_EMIT noteChanged();
}

void ComposerState::setNote(const QString &note)
{
    if (m_note == note)
        return;
    m_note = note;
    Q_EMIT noteChanged();
}

bool ComposerState::noteTooLong() const
{
    // Counts characters as the user sees them, after trimming: exactly 2000 pass, 2001 are too
    // long, and spaces around the note do not count.
    return graphemes(trimmedNote()).size() > kMaxNoteCharacters;
}

bool ComposerState::canAddNote() const
{
    // `m_addingNote` keeps a second press from adding the same note while the first request is on
    // its way.
    return !m_addingNote && !trimmedNote().isEmpty() && !noteTooLong();
}

QVariantList ComposerState::savedReplies() const
{
    QVariantList replies;
    if (!store())
        return replies;
    for (const SavedReply &reply : store()->savedReplies().list())
        replies.append(QVariantMap{{u"id"_qs, reply.id}, {u"name"_qs, reply.name}});
    return replies;
}

void ComposerState::send()
{
    if (!canSend())
        return;
    setError({});
    // Passing `this` as the context means the callback does not run once the composer is
    // destroyed.
    QCoro::connect(outcomeOf(store()->sendReply(sendingNumber()->id)), this, [this](const TaskOutcome &outcome) {
        const std::exception_ptr &failure = outcome.failure;
        // A failure for which there is no text leaves the error line empty.
        if (failure)
            setError(MessagingWords::sendFailureText(failure).value_or(QString()));
    });
}

void ComposerState::addNote()
{
    if (!store() || !canAddNote())
        return;
    // Set before the request starts, so `canAddNote` is already false when `noteChanged` makes the
    // screen read it.
    m_addingNote = true;
    setError({});
    Q_EMIT noteChanged();
    QCoro::connect(outcomeOf(store()->addNote(trimmedNote())), this, [this](const TaskOutcome &outcome) {
        const std::exception_ptr &failure = outcome.failure;
        m_addingNote = false;
        // After a failure the note stays in the field for another try; only success clears it.
        if (failure)
            setError(u"The note wasn’t added. Try again."_qs);
        else
            m_note.clear();
        Q_EMIT noteChanged();
    });
}

void ComposerState::attach(const QList<QUrl> &files)
{
    if (!store() || m_threadId.isEmpty() || files.isEmpty())
        return;
    // Files are gathered first and stored in one step, so a failure leaves the draft's images as
    // they were.
    QList<MessageImage> added;
    try {
        for (const QUrl &file : files) {
            try {
                added.append(MessageImages::read(file.toLocalFile()));
            } catch (const ValidationError &error) {
                // Of three files with the second unreadable, the first and third are still added.
                // Any other validation error goes to the outer handler, which shows it and adds
                // none of them.
                if (error.description() != kUnreadable)
                    throw;
            }
        }
        store()->drafts().setImages(m_threadId, MessageImages::attach(store()->drafts().images(m_threadId), added));
        setError({});
    } catch (const ValidationError &error) {
        setError(error.description());
    }
}

void ComposerState::removeImage(const QString &imageId)
{
    if (!store() || m_threadId.isEmpty())
        return;
    QList<MessageImage> images = store()->drafts().images(m_threadId);
    // Text that is no valid id becomes a null `QUuid`, which matches no image with a real id.
    const QUuid id(imageId);
    images.removeIf([&id](const MessageImage &image) { return image.id == id; });
    store()->drafts().setImages(m_threadId, images);
}

void ComposerState::insertSavedReply(const QString &replyId)
{
    if (!store())
        return;
    for (const SavedReply &reply : store()->savedReplies().list()) {
        if (reply.id == replyId) {
            // Going through `setDraft` stores the text for the open thread and clears an old
            // error. An unknown reply id changes nothing.
            setDraft(withSavedReply(draft(), reply.body));
            return;
        }
    }
}

void ComposerState::chooseFrom(const QString &numberId)
{
    // An unset choice differs from every id, so picking the number that is already the default
    // still records it as an explicit choice.
    if (m_fromID == numberId)
        return;
    m_fromID = numberId;
    // Another From number makes it a different message, so the idempotency key of an earlier
    // attempt must not be reused for it.
    if (store() && !m_threadId.isEmpty())
        store()->drafts().dropKey(m_threadId);
    Q_EMIT replyChanged();
}

void ComposerState::callCustomer()
{
    if (!store() || !store()->thread())
        return;
    const ThreadSummary &summary = store()->thread()->summary;
    if (const std::optional<QString> number = summary.customerNumber())
        callBack(calls(), *number, summary.title());
}

void ComposerState::loadSavedReplies()
{
    // Nothing waits for the load here; the new list reaches the screen through the `SavedReplies`
    // signal connected in `follow`.
    if (store())
        detach(store()->savedReplies().load());
}

} // namespace ostrane
