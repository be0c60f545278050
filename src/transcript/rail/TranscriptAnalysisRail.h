#pragma once

#include "history/transcript/CallTranscript.h"
#include "history/transcript/TranscriptPage.h"
#include "transcript/rail/RailRowsModel.h"

#include <QObject>
#include <QStringList>
#include <QTimeZone>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace ostrane {

/// The analysis rail of the page of one call: the analysis's title, category, mood, follow-up,
/// keywords and figures, and the rows of its sections, for the transcript the page last
/// loaded. Owned by the page of a call. Main thread.
class TranscriptAnalysisRail : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the page of a call")
    /// "none" (no transcript), "onItsWay", "skipped", "failed" or "full".
    Q_PROPERTY(QString state READ state NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString categoryWords READ categoryWords NOTIFY changed)
    Q_PROPERTY(QString moodText READ moodText NOTIFY changed)
    Q_PROPERTY(QString moodTone READ moodTone NOTIFY changed)
    Q_PROPERTY(bool hasFollowUp READ hasFollowUp NOTIFY changed)
    Q_PROPERTY(bool followUpNeeded READ followUpNeeded NOTIFY changed)
    Q_PROPERTY(QString followUpHeadline READ followUpHeadline NOTIFY changed)
    Q_PROPERTY(QString followUpReason READ followUpReason NOTIFY changed)
    Q_PROPERTY(QString followUpDetail READ followUpDetail NOTIFY changed)
    Q_PROPERTY(double followUpSeconds READ followUpSeconds NOTIFY changed)
    Q_PROPERTY(QStringList keywords READ keywords NOTIFY changed)
    Q_PROPERTY(QString footer READ footer NOTIFY changed)
    Q_PROPERTY(QStringList figures READ figures NOTIFY changed)
    Q_PROPERTY(ostrane::RailRowsModel *claims READ claims CONSTANT)
    Q_PROPERTY(ostrane::RailRowsModel *commitments READ commitments CONSTANT)
    Q_PROPERTY(ostrane::RailRowsModel *suggestions READ suggestions CONSTANT)
    Q_PROPERTY(ostrane::RailRowsModel *details READ details CONSTANT)
    Q_PROPERTY(ostrane::RailRowsModel *shares READ shares CONSTANT)

public:
    /// `zone` dates the footer's time of analysis.
    explicit TranscriptAnalysisRail(const QTimeZone &zone, QObject *parent = nullptr);

    /// Shows the analysis and metrics of `transcript`, with its speakers' names.
    void show(const std::optional<CallTranscript> &transcript, QList<TranscriptPage::Speaker> speakers);

    QString state() const;
    QString title() const;
    QString categoryWords() const;
    QString moodText() const;
    QString moodTone() const;
    bool hasFollowUp() const;
    bool followUpNeeded() const;
    QString followUpHeadline() const;
    QString followUpReason() const;
    QString followUpDetail() const;
    double followUpSeconds() const;
    QStringList keywords() const;
    QString footer() const;
    QStringList figures() const;
    RailRowsModel *claims() const { return m_claims; }
    RailRowsModel *commitments() const { return m_commitments; }
    RailRowsModel *suggestions() const { return m_suggestions; }
    RailRowsModel *details() const { return m_details; }
    RailRowsModel *shares() const { return m_shares; }

Q_SIGNALS:
    void changed();

private:
    void refreshRows();

    QTimeZone m_zone;
    std::optional<CallTranscript> m_transcript;
    QList<TranscriptPage::Speaker> m_speakers;
    RailRowsModel *m_claims;
    RailRowsModel *m_commitments;
    RailRowsModel *m_suggestions;
    RailRowsModel *m_details;
    RailRowsModel *m_shares;
};

} // namespace ostrane
