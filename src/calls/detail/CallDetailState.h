#pragma once

#include "calls/detail/DetailLinesModel.h"
#include "calls/screen/CallsScreenState.h"
#include "history/records/CallRecord.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace ostrane {

/// The detail pane of one call: everything it shows, worked out once from the call the screen
/// has selected when the pane is made (each call gets a pane of its own), and its actions: call
/// back, copy the number, block. Main thread.
class CallDetailState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    /// Read once: the pane shows the call selected at that moment.
    Q_PROPERTY(ostrane::CallsScreenState *screen READ screen WRITE setScreen NOTIFY changed)
    Q_PROPERTY(QString callId READ callId NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    /// The formatted number under a name; empty when the title is the number.
    Q_PROPERTY(QString numberLine READ numberLine NOTIFY changed)
    Q_PROPERTY(QString callableNumber READ callableNumber NOTIFY changed)
    Q_PROPERTY(bool hidesNumber READ hidesNumber NOTIFY changed)
    /// The name the phone system showed for the other party (may be empty).
    Q_PROPERTY(QString callerID READ callerID NOTIFY changed)
    Q_PROPERTY(QString headline READ headline NOTIFY changed)
    Q_PROPERTY(bool missed READ missed NOTIFY changed)
    Q_PROPERTY(QString when READ when NOTIFY changed)
    Q_PROPERTY(QString poorConnections READ poorConnections NOTIFY changed)
    Q_PROPERTY(bool hasRecording READ hasRecording NOTIFY changed)
    /// 0 no voicemail block, 1 played here, 2 "Listen in Voicemail".
    Q_PROPERTY(int voicemail READ voicemail NOTIFY changed)
    /// "Message left, 45s".
    Q_PROPERTY(QString voicemailTitle READ voicemailTitle NOTIFY changed)
    Q_PROPERTY(QString voicemailBoxId READ voicemailBoxId NOTIFY changed)
    Q_PROPERTY(QString voicemailMessageId READ voicemailMessageId NOTIFY changed)
    Q_PROPERTY(bool showsNotes READ showsNotes NOTIFY changed)
    /// The transcript card shows: a recorded call of a business account with the phone service.
    Q_PROPERTY(bool showsTranscript READ showsTranscript NOTIFY changed)
    Q_PROPERTY(ostrane::DetailLinesModel *timeline READ timeline CONSTANT)
    Q_PROPERTY(ostrane::DetailLinesModel *details READ details CONSTANT)

public:
    explicit CallDetailState(QObject *parent = nullptr);
    ~CallDetailState() override;

    CallsScreenState *screen() const { return m_screen; }
    void setScreen(CallsScreenState *screen);

    QString callId() const { return m_call ? m_call->id : QString(); }
    QString title() const { return m_title; }
    QString numberLine() const { return m_numberLine; }
    QString callableNumber() const { return m_callableNumber; }
    bool hidesNumber() const;
    QString callerID() const;
    QString headline() const { return m_headline; }
    bool missed() const { return m_call && m_call->isMissed(); }
    QString when() const { return m_when; }
    QString poorConnections() const { return m_poorConnections; }
    bool hasRecording() const { return m_call && m_call->has_recording; }
    int voicemail() const;
    QString voicemailTitle() const;
    QString voicemailBoxId() const { return m_call ? m_call->voicemail_box_id.value_or(QString()) : QString(); }
    QString voicemailMessageId() const { return m_call ? m_call->voicemail_message_id.value_or(QString()) : QString(); }
    bool showsNotes() const;
    bool showsTranscript() const;
    DetailLinesModel *timeline() const { return m_timeline; }
    DetailLinesModel *details() const { return m_details; }

    Q_INVOKABLE void callBack();
    /// Puts the display form of the number on the clipboard and says so.
    Q_INVOKABLE void copyNumber();
    /// Asks to block the caller (the screen's confirmation).
    Q_INVOKABLE void block();

Q_SIGNALS:
    void changed();

private:
    void read();
    bool business() const;
    /// Whether the signed-in user's company has the hosted phone system.
    bool hostsCalls() const;

    QPointer<CallsScreenState> m_screen;
    std::optional<CallRecord> m_call;
    QString m_title;
    QString m_numberLine;
    QString m_otherName;
    QString m_callableNumber;
    QString m_headline;
    QString m_when;
    QString m_poorConnections;
    DetailLinesModel *m_timeline;
    DetailLinesModel *m_details;
};

} // namespace ostrane
