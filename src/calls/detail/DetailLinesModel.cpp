/*
 * Serves the fields of each DetailLine to QML by role; the rows themselves are kept by the base
 * class.
 */
#include "calls/detail/DetailLinesModel.h"

namespace ostrane {

QVariant DetailLinesModel::data(const QModelIndex &index, int role) const
{
    // Null when the index names no row, which gives an empty value.
    const DetailLine *line = rowAt(index);
    if (!line)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case LabelRole:
        return line->label;
    case BeforeRole:
        return line->before;
    case StrongRole:
        return line->strong;
    case AfterRole:
        return line->after;
    case MarkRole:
        return line->mark;
    case PhaseWordsRole:
        return line->phaseWords;
    default:
        return {};
    }
}

// These names are what QML delegates bind to, so renaming one breaks them without a compile error.
QHash<int, QByteArray> DetailLinesModel::roleNames() const
{
    return {{LabelRole, "label"}, {BeforeRole, "before"}, {StrongRole, "strong"},
            {AfterRole, "after"}, {MarkRole, "mark"},     {PhaseWordsRole, "phaseWords"}};
}

} // namespace ostrane
