#pragma once

#include "foundation/models/KeyedListModel.h"
#include "history/transcript/CallTranscript.h"
#include "history/transcript/TranscriptPage.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace ostrane {

/// The shown lines of a transcript as the page draws them: speaker, time, hold marker, whether
/// it plays now, and per word its text, kind, start, play state and find hit.
class TranscriptLinesModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the page of a call")

public:
    enum Roles {
        LineIndexRole = Qt::UserRole,
        HoldRole,
        SpeakerRole,
        ExternalRole,
        TimeTextRole,
        StartSecondsRole,
        OverlapRole,
        HoldTextRole,
        ActiveRole,
        WordsRole,
        WordKindsRole,
        WordStartsRole,
        WordStatesRole,
        HitsRole,
    };
    /// A word's look: plain, recognised with low confidence, or removed (card numbers).
    enum WordKind { PlainWord = 0, UnsureWord = 1, RemovedWord = 2 };
    Q_ENUM(WordKind)
    /// A word's find hit: none, another match, the selected match.
    enum Hit { NoHit = 0, OtherHit = 1, SelectedHit = 2 };
    Q_ENUM(Hit)

    struct Row {
        QString id;
        int lineIndex = 0;
        bool hold = false;
        QString speaker;
        bool external = false;
        QString timeText;
        double startSeconds = 0;
        bool overlap = false;
        QString holdText;
        bool active = false;
        QStringList words;
        QList<int> wordKinds;
        QList<qreal> wordStarts;
        QList<int> wordStates;
        QList<int> hits;
        bool operator==(const Row &) const = default;
    };

    /// What the rows are made of.
    struct Inputs {
        QList<CallTranscript::Line> lines;
        QList<TranscriptPage::Speaker> speakers;
        /// The caller's name, in the hold rows' wording.
        QString caller;
        double position = 0;
        int currentLine = -1;
        int activeLine = -1;
        bool skipHold = false;
        /// line → word → selected.
        QHash<qsizetype, QHash<qsizetype, bool>> hits;
    };

    explicit TranscriptLinesModel(QObject *parent = nullptr);

    static QList<Row> rowsFor(const Inputs &inputs);
    void setRows(const QList<Row> &rows) { replaceRows(m_rows, rows); }
    const QList<Row> &rows() const { return m_rows; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<Row> m_rows;
};

} // namespace ostrane
