#pragma once

#include "history/records/CallRecord.h"
#include "history/transcript/CallTranscript.h"
#include "history/words/CallSummary.h"
#include "playback/transcript/TranscriptPlayer.h"
#include "transcript/downloads/DownloadsFolder.h"
#include "transcript/find/TranscriptFind.h"
#include "transcript/lines/TranscriptLinesModel.h"
#include "transcript/rail/RailRowsModel.h"
#include "transcript/rail/TranscriptAnalysisRail.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimeZone>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace ostrane {

class MacShell;
class MacToasts;
class QuorvelSession;

/// The page of one call: its transcript loaded (and asked again every 4 s while it or its
/// analysis is queued), the refusal when the company does not let the user listen, the player,
/// find in the call (`find`), the layout choice, the analysis rail (`rail`), copies, downloads, the
/// transcription request and the deletion. Made by the Calls screen when a call is opened and
/// deleted when the page goes, which stops its polling and its player (deleting the recording's
/// temporary file). Main thread.
class TranscriptPageState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the Calls screen")
    Q_PROPERTY(ostrane::TranscriptPlayer *player READ player CONSTANT)
    Q_PROPERTY(ostrane::TranscriptLinesModel *lines READ lines CONSTANT)
    Q_PROPERTY(QString callId READ callId CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString subtitle READ subtitle CONSTANT)
    /// The E.164 number a call back dials; empty when there is no call back.
    Q_PROPERTY(QString callBackNumber READ callBackNumber CONSTANT)
    Q_PROPERTY(bool hasRecording READ hasRecording CONSTANT)
    Q_PROPERTY(bool refused READ refused NOTIFY stateChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY stateChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    Q_PROPERTY(bool hasTranscript READ hasTranscript NOTIFY stateChanged)
    Q_PROPERTY(bool isDone READ isDone NOTIFY stateChanged)
    Q_PROPERTY(bool pending READ pending NOTIFY stateChanged)
    /// The body's message while the transcript is not done.
    Q_PROPERTY(QString statusText READ statusText NOTIFY stateChanged)
    /// "Spanish · card numbers removed"; empty for none.
    Q_PROPERTY(QString note READ note NOTIFY stateChanged)
    Q_PROPERTY(QStringList speakerLabels READ speakerLabels NOTIFY stateChanged)
    Q_PROPERTY(QList<bool> speakerExternal READ speakerExternal NOTIFY stateChanged)
    Q_PROPERTY(bool requesting READ requesting NOTIFY requestingChanged)
    Q_PROPERTY(bool showSummary READ showSummary WRITE setShowSummary NOTIFY showSummaryChanged)
    Q_PROPERTY(bool follow READ follow WRITE setFollow NOTIFY followChanged)
    Q_PROPERTY(bool confirmDelete READ confirmDelete WRITE setConfirmDelete NOTIFY confirmDeleteChanged)
    /// "script" or "chat", kept for every page in the settings.
    Q_PROPERTY(QString layout READ layout WRITE setLayout NOTIFY layoutChanged)
    Q_PROPERTY(ostrane::TranscriptFind *find READ find CONSTANT)
    Q_PROPERTY(ostrane::TranscriptAnalysisRail *rail READ rail CONSTANT)
    Q_PROPERTY(QList<qreal> holdFractions READ holdFractions NOTIFY lanesChanged)
    /// "On hold · 1:30" for each hold stretch, in the order of `holdFractions`.
    Q_PROPERTY(QStringList holdLabels READ holdLabels NOTIFY lanesChanged)
    /// The stretch of the call that the transcript's list shows, as fractions of the length;
    /// `hasView` is false until the list has shown a row.
    Q_PROPERTY(bool hasView READ hasView NOTIFY viewChanged)
    Q_PROPERTY(qreal viewStart READ viewStart NOTIFY viewChanged)
    Q_PROPERTY(qreal viewEnd READ viewEnd NOTIFY viewChanged)
    /// The times of the lanes' axis, in seconds.
    Q_PROPERTY(QList<qreal> axisTicks READ axisTicks NOTIFY lanesChanged)
    Q_PROPERTY(int laneCount READ laneCount NOTIFY lanesChanged)
    Q_PROPERTY(ostrane::RailRowsModel *pins READ pins CONSTANT)
    Q_PROPERTY(bool hasPins READ hasPins NOTIFY stateChanged)

public:
    struct Setup {
        CallRecord call;
        CallSummary summary;
        QTimeZone zone;
        QPointer<QuorvelSession> session;
        QPointer<MacToasts> toasts;
        QPointer<MacShell> shell;
        /// The business side's name: whom the call reached, else the account's name, else "Us".
        QString businessName;
        QString linkDomain;
        /// Calls a number back with a name (the Calls screen's call back).
        std::function<void(const QString &number, const QString &name)> callBack;
        /// The transcript was deleted: the owner closes the page and reloads its list.
        std::function<void()> deleted;
        DownloadsFolder downloads;
    };

    static constexpr int pollIntervalMs = 4000;

    explicit TranscriptPageState(Setup setup, QObject *parent = nullptr);
    ~TranscriptPageState() override;

    TranscriptPlayer *player() const { return m_player; }
    TranscriptLinesModel *lines() const { return m_lines; }
    QString callId() const { return m_setup.call.id; }
    QString title() const { return m_setup.summary.title(); }
    QString subtitle() const;
    QString callBackNumber() const;
    bool hasRecording() const { return m_setup.call.has_recording; }
    bool refused() const { return m_refused; }
    bool loaded() const { return m_loaded; }
    QString error() const { return m_error.value_or(QString()); }
    bool hasTranscript() const { return m_transcript.has_value(); }
    const std::optional<CallTranscript> &transcript() const { return m_transcript; }
    bool isDone() const { return m_transcript && m_transcript->state == u"done"; }
    bool pending() const;
    QString statusText() const;
    QString note() const;
    QStringList speakerLabels() const;
    QList<bool> speakerExternal() const;
    bool requesting() const { return m_requesting; }
    bool showSummary() const { return m_showSummary; }
    void setShowSummary(bool show);
    bool follow() const { return m_follow; }
    void setFollow(bool follow);
    bool confirmDelete() const { return m_confirmDelete; }
    void setConfirmDelete(bool confirm);
    QString layout() const;
    void setLayout(const QString &layout);
    TranscriptFind *find() const { return m_find; }
    TranscriptAnalysisRail *rail() const { return m_rail; }
    QList<qreal> holdFractions() const;
    QStringList holdLabels() const;
    const std::optional<TranscriptPage::HoldSpan> &view() const { return m_view; }
    bool hasView() const { return m_view.has_value(); }
    qreal viewStart() const;
    qreal viewEnd() const;
    QList<qreal> axisTicks() const;
    int laneCount() const;
    RailRowsModel *pins() const { return m_pins; }
    bool hasPins() const { return m_pins->count() > 0; }

    /// Starts loading (once); polling follows while the transcript is pending.
    Q_INVOKABLE void start();
    /// Loads again ("Try again").
    Q_INVOKABLE void reload();
    /// Plays from that moment and follows.
    Q_INVOKABLE void playMoment(double seconds);
    Q_INVOKABLE void togglePlayback();
    Q_INVOKABLE void skip(double seconds) { m_player->seek(m_player->position() + seconds); }
    /// A seek from the lanes: follows again.
    Q_INVOKABLE void seekFromLanes(double seconds);
    Q_INVOKABLE void copyText(const QString &label, const QString &text) const;
    Q_INVOKABLE void copyMomentLink();
    Q_INVOKABLE void callBack() const;
    Q_INVOKABLE void copyTranscript();
    Q_INVOKABLE void downloadTranscript();
    Q_INVOKABLE void downloadRecording() const;
    Q_INVOKABLE void requestTranscript();
    Q_INVOKABLE void deleteTranscript() const;
    /// An item of the more-actions menu by its identifier ("copyTranscript", …); the delete
    /// item only asks for the confirmation.
    Q_INVOKABLE void perform(const QString &action);
    /// One lane's bar heights (0 to 1) and tones (-1 nobody, 0 business side, 1 caller side).
    Q_INVOKABLE QList<qreal> laneHeights(int lane, int bars) const;
    Q_INVOKABLE QList<int> laneTones(int lane, int bars) const;
    /// "Nobody talking", "On hold, music playing" or what was said at that time.
    Q_INVOKABLE QString hoverText(double seconds) const;
    /// Who was talking at that time; empty when nobody was (or the music played).
    Q_INVOKABLE QString hoverSpeaker(double seconds) const;
    /// The transcript's list shows these rows: `frames` holds an offset, a top and a bottom for
    /// each (see `visibleStretch`); `view` follows when the stretch they show changes.
    Q_INVOKABLE void showRows(const QList<qreal> &frames, qreal height);

    /// The load's coroutine (tests await it).
    QCoro::Task<> load();
    QCoro::Task<> requestTranscriptTask();
    QCoro::Task<> deleteTranscriptTask() const;
    QCoro::Task<> downloadRecordingTask() const;

Q_SIGNALS:
    void stateChanged();
    void requestingChanged();
    void showSummaryChanged();
    void followChanged();
    void confirmDeleteChanged();
    void layoutChanged();
    void lanesChanged();
    void viewChanged();

private:
    void setTranscript(std::optional<CallTranscript> transcript);
    void applyToPlayer();
    void refreshLines();
    void refreshPins();
    QList<TranscriptPage::Speaker> speakers() const;
    QList<CallTranscript::Line> shownLines() const;

    Setup m_setup;
    TranscriptPlayer *m_player;
    TranscriptLinesModel *m_lines;
    TranscriptFind *m_find;
    TranscriptAnalysisRail *m_rail;
    RailRowsModel *m_pins;
    std::optional<CallTranscript> m_transcript;
    bool m_loaded = false;
    bool m_refused = false;
    std::optional<QString> m_error;
    bool m_requesting = false;
    bool m_showSummary = false;
    bool m_follow = true;
    bool m_confirmDelete = false;
    std::optional<TranscriptPage::HoldSpan> m_view;
    bool m_started = false;
    bool m_loading = false;
    QTimer m_poll;
    /// Bumped when the page goes: loads that answer afterwards change nothing.
    quint64 m_generation = 0;
};

} // namespace ostrane
