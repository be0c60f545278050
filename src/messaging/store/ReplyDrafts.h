#pragma once

#include "messaging/records/MessageImage.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

namespace ostrane {

/// What a reply to one thread would send: the text exactly as typed, the images in the order
/// they were picked, and the idempotency key of its last unfinished attempt.
struct ReplyDraft {
    QString text;
    QList<MessageImage> images;
    std::optional<QString> key;

    /// Nothing to send: no image, and a text of white space and line breaks at most.
    bool isBlank() const;
    /// The same text and images, whatever the keys.
    bool sendsTheSameAs(const ReplyDraft &other) const { return text == other.text && images == other.images; }
    bool operator==(const ReplyDraft &) const = default;
};

/// The unsent replies of the account's threads, by thread id. A send still out when the person
/// switches threads, or one that failed, is repeated under the same key and so never texts the
/// customer twice; any change to what a reply would send makes its next send a new submission.
/// It also knows which replies must outlive the run: those on their way or tried, and those
/// brought back from the last run and not sent yet. Main thread.
class ReplyDrafts : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~ReplyDrafts() override;

    /// The thread's reply; an empty one when nothing is kept for it.
    ReplyDraft draft(const QString &threadId) const { return m_drafts.value(threadId); }
    bool contains(const QString &threadId) const { return m_drafts.contains(threadId); }
    QString text(const QString &threadId) const { return draft(threadId).text; }
    QList<MessageImage> images(const QString &threadId) const { return draft(threadId).images; }
    std::optional<QString> key(const QString &threadId) const { return draft(threadId).key; }

    /// Keeps the text (an emptied text stays as an empty entry); a changed text drops the key.
    void setText(const QString &threadId, const QString &text);
    /// Keeps the images, checked against the limits of one text (see MessageImages); a change
    /// drops the key. Throws ValidationError over a limit, changing nothing.
    void setImages(const QString &threadId, QList<MessageImage> images);
    /// The thread's next send is a new submission (another From number was chosen).
    void dropKey(const QString &threadId);
    /// The reply as it goes out now, with the key it goes under: the one kept from its last
    /// unfinished attempt, else a new one, kept until the send is accepted or what it would
    /// send changes.
    /// The thread's reply is on its way from then until `settled`.
    ReplyDraft sending(const QString &threadId);
    /// The thread's send has its answer, whatever it was.
    void settled(const QString &threadId);
    /// The server accepted `sent`: the thread's reply goes, unless it was changed while the
    /// send was out (the change already dropped that send's key, and what was typed stays).
    void forgetSent(const QString &threadId, const ReplyDraft &sent);
    /// Every reply gone (sign-out).
    void clear();

    /// Puts back the replies a former run kept, each with its key, in place of what the threads
    /// hold.
    void restore(const QHash<QString, ReplyDraft> &replies);
    /// What the replies put back by `restore` hold now, until each is sent.
    QHash<QString, ReplyDraft> restored() const;
    /// The replies not to lose when the app ends: each one that is not blank and is on its way,
    /// was tried (it has a key), or was put back by `restore`.
    QHash<QString, ReplyDraft> unsent() const;

Q_SIGNALS:
    void changed();
    /// A reply put back by `restore` was sent.
    void restoredSent();

private:
    /// Applies one edit to the thread's reply; observers hear of it only when it changed it.
    template<typename Edit>
    void edit(const QString &threadId, Edit &&change);

    /// The replies whose current text and images `restored` gives, by thread id.
    QHash<QString, ReplyDraft> draftsOf(const QSet<QString> &threadIds) const;

    QHash<QString, ReplyDraft> m_drafts;
    /// The threads whose send is on its way.
    QSet<QString> m_out;
    /// The threads whose reply was put back by `restore` and not sent since.
    QSet<QString> m_restored;
};

} // namespace ostrane
