/*
 * Gives QML the rows of one Team group by tying each role to a field of TeamRowItem. The base
 * class holds the rows and takes the role table at construction; this class adds the table and a
 * count that announces its changes.
 */
#include "roster/rows/TeamRowsModel.h"

namespace ostrane {

namespace {

using Model = TeamRowsModel;
using Item = TeamRowItem;

// A new field needs a member in TeamRowItem, a value in Roles and an entry here, or delegates
// cannot see it. The name is what a delegate reads; id goes out as rowId because id has a meaning
// of its own in QML.
QList<RowRole<TeamRowItem>> teamRoles()
{
    return {memberRole<&Item::id>(Model::RowIdRole, "rowId"),
            memberRole<&Item::identifier>(Model::IdentifierRole, "identifier"),
            memberRole<&Item::title>(Model::TitleRole, "title"),
            memberRole<&Item::line>(Model::LineRole, "line"),
            memberRole<&Item::last>(Model::LastRole, "last"),
            memberRole<&Item::avatar>(Model::AvatarRole, "avatar"),
            memberRole<&Item::symbol>(Model::SymbolRole, "symbol"),
            memberRole<&Item::busyDot>(Model::BusyDotRole, "busyDot"),
            memberRole<&Item::under>(Model::UnderRole, "under"),
            memberRole<&Item::badge>(Model::BadgeRole, "badge"),
            memberRole<&Item::action>(Model::ActionRole, "action"),
            memberRole<&Item::actionTitle>(Model::ActionTitleRole, "actionTitle"),
            memberRole<&Item::actionEnabled>(Model::ActionEnabledRole, "actionEnabled"),
            memberRole<&Item::actionHelp>(Model::ActionHelpRole, "actionHelp"),
            memberRole<&Item::actionLabel>(Model::ActionLabelRole, "actionLabel"),
            memberRole<&Item::actionIdentifier>(Model::ActionIdentifierRole, "actionIdentifier"),
            memberRole<&Item::number>(Model::NumberRole, "number"),
            memberRole<&Item::hangUp>(Model::HangUpRole, "hangUp"),
            memberRole<&Item::hangUpLabel>(Model::HangUpLabelRole, "hangUpLabel"),
            memberRole<&Item::listenChoices>(Model::ListenChoicesRole, "listenChoices"),
            memberRole<&Item::listenHelp>(Model::ListenHelpRole, "listenHelp"),
            memberRole<&Item::status>(Model::StatusRole, "status"),
            memberRole<&Item::statusTone>(Model::StatusToneRole, "statusTone")};
}

} // namespace

TeamRowsModel::TeamRowsModel(QObject *parent)
    : RoleRowsModel<TeamRowItem>(teamRoles(), parent)
{
    // The count property follows rows coming and going; a change inside a row does not announce
    // it.
    connect(this, &QAbstractItemModel::rowsInserted, this, &TeamRowsModel::countChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &TeamRowsModel::countChanged);
}

TeamRowsModel::~TeamRowsModel() = default;

} // namespace ostrane
