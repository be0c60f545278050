#pragma once

#include "calling/conference/ConferenceMember.h"
#include "foundation/models/KeyedRowsModel.h"

#include <QtQml/qqmlregistration.h>

namespace ostrane {

/// One member of a conference room as its participant row shows it.
struct ParticipantRowData {
    /// The member's id in decimal.
    QString id;
    ConferenceMember member;

    /// "on hold", "away", "muted", "talking" (the first that holds), or empty.
    static QString stateWord(const ConferenceMember &member);
    /// The number under the name: only for someone else who has a name (a member without one
    /// shows the number as its name).
    static QString numberLine(const ConferenceMember &member);

    bool operator==(const ParticipantRowData &) const = default;
};

/// The members of a call's conference room, in the room's order. Owned by the call controls'
/// state, which replaces the rows whenever the room is read again. Main thread.
class ParticipantsModel : public KeyedRowsModel<ParticipantRowData>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the call controls' state")

public:
    enum Roles { MemberIdRole = Qt::UserRole, NameRole, NumberRole, StateRole, YouRole, MutedRole, OnHoldRole };
    Q_ENUM(Roles)

    using Row = ParticipantRowData;
    using KeyedRowsModel::KeyedRowsModel;

    void setMembers(const QList<ConferenceMember> &members);
    /// The member of that id as last read; none when the room no longer lists it.
    std::optional<ConferenceMember> member(qint64 id) const;

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
};

} // namespace ostrane
