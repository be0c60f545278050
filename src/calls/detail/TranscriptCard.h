#pragma once

#include "calls/screen/CallsScreenState.h"
#include "history/transcript/CallTranscript.h"
#include "history/transcript/TranscriptProgress.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <optional>

namespace ostrane {

/// The "Summary and transcript" card of a call's detail pane: where the call's transcript
/// stands (off, an offer to transcribe, transcribing, failed, summarising, summarised, no
/// summary), read when the card shows and every 4 s while the server works on it; the summary
/// with a two-line excerpt; the transcribe request; the way into the page of the call. Made
/// anew for every call shown; polling ends with it. Main thread.
class TranscriptCard : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString callId READ callId WRITE setCallId NOTIFY changed)
    Q_PROPERTY(ostrane::CallsScreenState *screen READ screen WRITE setScreen NOTIFY changed)
    /// "off", "offer", "transcribing", "failed", "summarizing", "summarized", "noSummary".
    Q_PROPERTY(QString stage READ stage NOTIFY changed)
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(QString failureText READ failureText NOTIFY changed)
    Q_PROPERTY(bool canRetryFailure READ canRetryFailure NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString factsLine READ factsLine NOTIFY changed)
    Q_PROPERTY(QString summaryText READ summaryText NOTIFY changed)
    /// "Follow-up: …" for a needed follow-up; empty otherwise.
    Q_PROPERTY(QString followUpText READ followUpText NOTIFY changed)
    Q_PROPERTY(QStringList excerptSpeakers READ excerptSpeakers NOTIFY changed)
    Q_PROPERTY(QList<bool> excerptExternal READ excerptExternal NOTIFY changed)
    Q_PROPERTY(QStringList excerptTimes READ excerptTimes NOTIFY changed)
    Q_PROPERTY(QStringList excerptTexts READ excerptTexts NOTIFY changed)
    /// The footer's status: the counts, "The summary is on its way." …
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(bool canRetrySummary READ canRetrySummary NOTIFY changed)

public:
    static constexpr int pollIntervalMs = 4000;

    explicit TranscriptCard(QObject *parent = nullptr);
    ~TranscriptCard() override;

    QString callId() const { return m_callId; }
    void setCallId(const QString &callId);
    CallsScreenState *screen() const { return m_screen; }
    void setScreen(CallsScreenState *screen);

    TranscriptProgress progress() const;
    QString stage() const;
    bool loaded() const { return m_loaded; }
    bool busy() const { return m_busy; }
    QString error() const { return m_error.value_or(QString()); }
    QString failureText() const;
    bool canRetryFailure() const;
    QString title() const;
    QString factsLine() const;
    QString summaryText() const;
    QString followUpText() const;
    QStringList excerptSpeakers() const;
    QList<bool> excerptExternal() const;
    QStringList excerptTimes() const;
    QStringList excerptTexts() const;
    QString statusText() const;
    bool canRetrySummary() const;

    /// Asks the server to transcribe the call (and to summarise it).
    Q_INVOKABLE void transcribe();
    QCoro::Task<> load();
    QCoro::Task<> transcribeTask();

Q_SIGNALS:
    void changed();

private:
    void startOnce();
    bool polls() const;
    bool enabled() const;
    std::optional<CallRecord> call() const;
    QList<CallTranscript::Line> excerpt() const;
    QList<TranscriptPage::Speaker> speakers() const;

    QString m_callId;
    QPointer<CallsScreenState> m_screen;
    std::optional<CallRecord> m_call;
    std::optional<CallTranscript> m_transcript;
    bool m_loaded = false;
    bool m_busy = false;
    bool m_started = false;
    std::optional<QString> m_error;
    QTimer m_poll;
};

} // namespace ostrane
