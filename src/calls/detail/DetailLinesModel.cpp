#include "calls/detail/DetailLinesModel.h"

namespace ostrane {

void DetailLinesModel::setLines(QList<DetailLine> lines)
{
    beginResetModel();
    m_lines = std::move(lines);
    endResetModel();
}

int DetailLinesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_lines.size());
}

QVariant DetailLinesModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const DetailLine &line = m_lines[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case LabelRole:
        return line.label;
    case BeforeRole:
        return line.before;
    case StrongRole:
        return line.strong;
    case AfterRole:
        return line.after;
    case MarkRole:
        return line.mark;
    case PhaseWordsRole:
        return line.phaseWords;
    default:
        return {};
    }
}

QHash<int, QByteArray> DetailLinesModel::roleNames() const
{
    return {{LabelRole, "label"}, {BeforeRole, "before"}, {StrongRole, "strong"},
            {AfterRole, "after"}, {MarkRole, "mark"},     {PhaseWordsRole, "phaseWords"}};
}

} // namespace ostrane
