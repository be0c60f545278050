/*
 * Turns the members read from a conference room into rows for QML. Each read passes through
 * setMembers, which rebuilds the whole list and hands it to the base model's setRows. The rows
 * keep the member itself, so data works out the state word and number line afresh whenever a view
 * asks.
 */
#include "phone/controls/ParticipantsModel.h"

#include "foundation/phone/PhoneNumbers.h"

namespace ostrane {

QString ParticipantRowData::stateWord(const ConferenceMember &member)
{
    // The order decides what shows: a member both on hold and muted reads "on hold", and a muted
    // one who talks reads "muted".
    if (member.on_hold)
        return QStringLiteral("on hold");
    if (member.away)
        return QStringLiteral("away");
    if (member.muted)
        return QStringLiteral("muted");
    if (member.talking)
        return QStringLiteral("talking");
    return {};
}

QString ParticipantRowData::numberLine(const ConferenceMember &member)
{
    if (member.you || !member.name)
        return {};
    return formatPhoneNumber(member.number);
}

void ParticipantsModel::setMembers(const QList<ConferenceMember> &members)
{
    QList<Row> rows;
    rows.reserve(members.size());
    for (const ConferenceMember &member : members)
        rows.append({QString::number(member.id), member});
    setRows(rows);
}

std::optional<ConferenceMember> ParticipantsModel::member(qint64 id) const
{
    for (const Row &row : rows()) {
        // The caller gets a copy, which stays valid after the next setMembers replaces the rows.
        if (row.member.id == id)
            return row.member;
    }
    return std::nullopt;
}

QVariant ParticipantsModel::data(const QModelIndex &index, int role) const
{
    const Row *row = rowAt(index);
    if (!row)
        return {};
    const ConferenceMember &member = row->member;
    switch (role) {
    case MemberIdRole:
        return row->id;
    case NameRole:
        return member.displayName();
    case NumberRole:
        return ParticipantRowData::numberLine(member);
    case StateRole:
        return ParticipantRowData::stateWord(member);
    case YouRole:
        return member.you;
    case MutedRole:
        return member.muted;
    case OnHoldRole:
        return member.on_hold;
    default:
        return {};
    }
}

QHash<int, QByteArray> ParticipantsModel::roleNames() const
{
    // QML delegates bind to these names as text, so renaming one breaks them without a compile
    // error.
    return {{MemberIdRole, "memberId"}, {NameRole, "name"},   {NumberRole, "number"}, {StateRole, "state"},
            {YouRole, "you"},           {MutedRole, "muted"}, {OnHoldRole, "onHold"}};
}

} // namespace ostrane
