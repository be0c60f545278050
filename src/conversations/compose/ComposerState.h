#pragma once

#include "conversations/thread/ThreadObjects.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace ostrane {

/// The view state of the composer under the open thread: the reply (its text, images and
/// idempotency key live in the store's drafts, per thread, where sending reads them), the From
/// number, the team note, saved replies, and the blocked notice with its Call button. Main
/// thread.
class ComposerState : public ostrane::ThreadObjects
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString draft READ draft WRITE setDraft NOTIFY replyChanged)
    /// {id, name, size} of each attached image.
    Q_PROPERTY(QVariantList images READ images NOTIFY replyChanged)
    Q_PROPERTY(bool canAttach READ canAttach NOTIFY replyChanged)
    Q_PROPERTY(bool canSend READ canSend NOTIFY replyChanged)
    Q_PROPERTY(bool sending READ sending NOTIFY replyChanged)
    Q_PROPERTY(bool showsFromPicker READ showsFromPicker NOTIFY replyChanged)
    Q_PROPERTY(QVariantList fromChoices READ fromChoices NOTIFY replyChanged)
    Q_PROPERTY(QString fromSelection READ fromSelection NOTIFY replyChanged)
    /// The reply-from line: `fromWarning` when a number must be chosen.
    Q_PROPERTY(QString fromText READ fromText NOTIFY replyChanged)
    Q_PROPERTY(bool fromWarning READ fromWarning NOTIFY replyChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(QString hint READ hint NOTIFY replyChanged)
    Q_PROPERTY(QString fieldLabel READ fieldLabel NOTIFY replyChanged)
    /// The thread refuses replies: the reason instead of the editor.
    Q_PROPERTY(QString blockedText READ blockedText NOTIFY replyChanged)
    Q_PROPERTY(bool showsBlockedCall READ showsBlockedCall NOTIFY replyChanged)
    Q_PROPERTY(bool showsModePicker READ showsModePicker NOTIFY replyChanged)
    Q_PROPERTY(bool writingNote READ writingNote WRITE setWritingNote NOTIFY noteChanged)
    Q_PROPERTY(QString note READ note WRITE setNote NOTIFY noteChanged)
    Q_PROPERTY(bool noteTooLong READ noteTooLong NOTIFY noteChanged)
    Q_PROPERTY(bool canAddNote READ canAddNote NOTIFY noteChanged)
    Q_PROPERTY(bool addingNote READ addingNote NOTIFY noteChanged)
    /// {id, name} of each saved reply.
    Q_PROPERTY(QVariantList savedReplies READ savedReplies NOTIFY savedRepliesChanged)

public:
    /// A team note may hold this many user-perceived characters once trimmed.
    static constexpr qsizetype kMaxNoteCharacters = 2000;

    explicit ComposerState(QObject *parent = nullptr);
    ~ComposerState() override;

    /// `draft` with a saved reply's body after it: a space between them unless the draft is
    /// empty or already ends with a space or a line feed.
    static QString withSavedReply(const QString &draft, const QString &body);

    QString draft() const;
    void setDraft(const QString &text);
    QVariantList images() const;
    bool canAttach() const;
    bool canSend() const;
    bool sending() const { return store() && store()->sending(); }
    bool showsFromPicker() const { return store() && store()->textingNumbers().size() >= 2; }
    QVariantList fromChoices() const;
    QString fromSelection() const;
    QString fromText() const;
    bool fromWarning() const;
    QString error() const { return m_error; }
    QString hint() const;
    QString fieldLabel() const;
    QString blockedText() const;
    bool showsBlockedCall() const;
    bool showsModePicker() const;
    bool writingNote() const { return m_writingNote; }
    void setWritingNote(bool writingNote);
    QString note() const { return m_note; }
    void setNote(const QString &note);
    bool noteTooLong() const;
    bool canAddNote() const;
    bool addingNote() const { return m_addingNote; }
    QVariantList savedReplies() const;

    /// Ctrl+Return and the Send button.
    Q_INVOKABLE void send();
    /// Ctrl+Return and "Add note" in Note mode.
    Q_INVOKABLE void addNote();
    /// The chosen files, added to the images when the limits allow; an unreadable file is
    /// skipped.
    Q_INVOKABLE void attach(const QList<QUrl> &files);
    Q_INVOKABLE void removeImage(const QString &imageId);
    Q_INVOKABLE void insertSavedReply(const QString &replyId);
    Q_INVOKABLE void chooseFrom(const QString &numberId);
    Q_INVOKABLE void callCustomer();
    Q_INVOKABLE void loadSavedReplies();

Q_SIGNALS:
    void replyChanged();
    void errorChanged();
    void noteChanged();
    void savedRepliesChanged();

protected:
    void follow() override;

private:
    void threadMaybeChanged();
    void setError(const QString &error);
    QString threadId() const;
    std::optional<MessagingNumber> sendingNumber() const;
    QString trimmedNote() const { return m_note.trimmed(); }

    QString m_threadId;
    std::optional<QString> m_fromID;
    QString m_error;
    bool m_writingNote = false;
    QString m_note;
    bool m_addingNote = false;
};

} // namespace ostrane
