#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace ostrane {

/// One line of the detail pane's "What happened" timeline or "Call details" table.
struct DetailLine {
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

/// The rows of one of the detail pane's lists. Set once per pane. Main thread.
class DetailLinesModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the detail pane's state")

public:
    enum Role { LabelRole = Qt::UserRole + 1, BeforeRole, StrongRole, AfterRole, MarkRole, PhaseWordsRole };

    using QAbstractListModel::QAbstractListModel;

    void setLines(QList<DetailLine> lines);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<DetailLine> m_lines;
};

} // namespace ostrane
