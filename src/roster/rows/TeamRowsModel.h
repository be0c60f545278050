#pragma once

#include "foundation/models/KeyedRowsModel.h"
#include "roster/rows/TeamRowItem.h"

#include <QtQml/qqmlregistration.h>

namespace ostrane {

/// The rows of one group of the Team screen. The screen state hands it each new list; rows
/// are replaced by id, so a delegate (and its hover or open menu) survives a redraw. Main thread.
class TeamRowsModel : public KeyedRowsModel<TeamRowItem>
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
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();
};

} // namespace ostrane
