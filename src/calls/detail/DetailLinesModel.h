#pragma once

#include "foundation/models/KeyedRowsModel.h"

#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace ostrane {

/// One line of the detail pane's "What happened" timeline or "Call details" table.
struct DetailLine {
    /// What names the line from one reading of the call to the next: a details row's label, a
    /// timeline row's time and words.
    QString id;
    /// The time ("0:12") or the label ("Route").
    QString label;
    /// The sentence up to the emphasised part, the emphasised part and the rest; the value of
    /// a details row is all in `before`.
    QString before;
    QString strong;
    QString after;
    /// "system", "ring", "acted", "warn", "ended" for a timeline row.
    QString mark;
    QString phaseWords;
    bool operator==(const DetailLine &) const = default;
};

/// The rows of one of the detail pane's lists, keyed by the lines' ids: another reading of the
/// call changes only the lines that differ. Main thread.
class DetailLinesModel : public KeyedRowsModel<DetailLine>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the detail pane's state")

public:
    enum Role { LabelRole = Qt::UserRole + 1, BeforeRole, StrongRole, AfterRole, MarkRole, PhaseWordsRole };

    using KeyedRowsModel::KeyedRowsModel;

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
};

} // namespace ostrane
