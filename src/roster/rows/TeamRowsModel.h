#pragma once

#include "foundation/models/RoleRowsModel.h"
#include "roster/rows/TeamRowItem.h"

#include <QtQml/qqmlregistration.h>

namespace ostrane {

/// The rows of one group of the Team screen. The screen state hands it each new list; rows
/// are replaced by id, so a delegate (and its hover or open menu) survives a redraw, and a
/// changed row is compared field by field (the once-a-second tick changes one role of a row).
/// Main thread.
class TeamRowsModel : public RoleRowsModel<TeamRowItem>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the team screen's state")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Roles {
        RowIdRole = Qt::UserRole,
        IdentifierRole,
        TitleRole,
        LineRole,
        LastRole,
        AvatarRole,
        SymbolRole,
        BusyDotRole,
        UnderRole,
        BadgeRole,
        ActionRole,
        ActionTitleRole,
        ActionEnabledRole,
        ActionHelpRole,
        ActionLabelRole,
        ActionIdentifierRole,
        NumberRole,
        HangUpRole,
        HangUpLabelRole,
        ListenChoicesRole,
        ListenHelpRole,
        StatusRole,
        StatusToneRole,
    };
    Q_ENUM(Roles)

    explicit TeamRowsModel(QObject *parent = nullptr);
    ~TeamRowsModel() override;

    int count() const { return rowCount(); }

Q_SIGNALS:
    void countChanged();
};

} // namespace ostrane
