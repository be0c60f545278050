#pragma once

#include "dialer/entries/DialerEntry.h"
#include "dialer/lists/EntryWords.h"
#include "foundation/models/KeyedListModel.h"

#include <QtQml/qqmlregistration.h>

namespace ostrane {

/// Dialer rows as a list for the views, keyed by the entry's key; each row's wording (badge,
/// time, marked title and detail) is worked out when the rows are set. Main thread.
class DialerEntriesModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by a dialer view's state")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Roles {
        EntryKeyRole = Qt::UserRole,
        KindRole,
        NumberRole,
        NameRole,
        TitleRole,
        DetailRole,
        NoteRole,
        SourceRole,
        BadgeRole,
        TimeTextRole,
        BlockNumberRole,
        AvatarNameRole,
        TitleBeforeRole,
        TitleMarkedRole,
        TitleAfterRole,
        DetailBeforeRole,
        DetailMarkedRole,
        DetailAfterRole,
        NotePieceRole,
        TimePieceRole,
    };

    struct Row {
        QString id;
        Dialer::Entry entry;
        QString timeText;
        Dialer::MarkedText title;
        Dialer::MarkedText detail;
        /// The note and the time as the detail line shows them after the detail: each with "· "
        /// before it when a part precedes it, empty when it has no text.
        QString notePiece;
        QString timePiece;
        bool operator==(const Row &) const = default;
    };

    explicit DialerEntriesModel(QObject *parent = nullptr);

    /// Shows `entries`; times are worded against `now` in `zone` (the account's).
    void setEntries(const QList<Dialer::Entry> &entries, const QTimeZone &zone,
                    const QDateTime &now = QDateTime::currentDateTimeUtc());
    const QList<Row> &rows() const { return m_rows; }
    std::optional<Dialer::Entry> entryAt(int row) const;
    int count() const { return int(m_rows.size()); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    QList<Row> m_rows;
};

} // namespace ostrane
