#include "roster/rows/TeamRowsModel.h"

namespace ostrane {

TeamRowsModel::TeamRowsModel(QObject *parent)
    : KeyedRowsModel<TeamRowItem>(parent)
{
    connect(this, &QAbstractItemModel::rowsInserted, this, &TeamRowsModel::countChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &TeamRowsModel::countChanged);
}

TeamRowsModel::~TeamRowsModel() = default;

QVariant TeamRowsModel::data(const QModelIndex &index, int role) const
{
    const TeamRowItem *row = rowAt(index);
    if (!row)
        return {};
    switch (role) {
    case RowIdRole:
        return row->id;
    case IdentifierRole:
        return row->identifier;
    case TitleRole:
        return row->title;
    case LineRole:
        return row->line;
    case LastRole:
        return row->last;
    case AvatarRole:
        return row->avatar;
    case SymbolRole:
        return row->symbol;
    case BusyDotRole:
        return row->busyDot;
    case UnderRole:
        return row->under;
    case BadgeRole:
        return row->badge;
    case ActionRole:
        return int(row->action);
    case ActionTitleRole:
        return row->actionTitle;
    case ActionEnabledRole:
        return row->actionEnabled;
    case ActionHelpRole:
        return row->actionHelp;
    case ActionLabelRole:
        return row->actionLabel;
    case ActionIdentifierRole:
        return row->actionIdentifier;
    case NumberRole:
        return row->number;
    case HangUpRole:
        return row->hangUp;
    case HangUpLabelRole:
        return row->hangUpLabel;
    case ListenChoicesRole:
        return row->listenChoices;
    case ListenHelpRole:
        return row->listenHelp;
    case StatusRole:
        return row->status;
    case StatusToneRole:
        return row->statusTone;
    default:
        return {};
    }
}

QHash<int, QByteArray> TeamRowsModel::roleNames() const
{
    return {{RowIdRole, "rowId"},
            {IdentifierRole, "identifier"},
            {TitleRole, "title"},
            {LineRole, "line"},
            {LastRole, "last"},
            {AvatarRole, "avatar"},
            {SymbolRole, "symbol"},
            {BusyDotRole, "busyDot"},
            {UnderRole, "under"},
            {BadgeRole, "badge"},
            {ActionRole, "action"},
            {ActionTitleRole, "actionTitle"},
            {ActionEnabledRole, "actionEnabled"},
            {ActionHelpRole, "actionHelp"},
            {ActionLabelRole, "actionLabel"},
            {ActionIdentifierRole, "actionIdentifier"},
            {NumberRole, "number"},
            {HangUpRole, "hangUp"},
            {HangUpLabelRole, "hangUpLabel"},
            {ListenChoicesRole, "listenChoices"},
            {ListenHelpRole, "listenHelp"},
            {StatusRole, "status"},
            {StatusToneRole, "statusTone"}};
}

} // namespace ostrane
