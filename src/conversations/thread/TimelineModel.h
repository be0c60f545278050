#pragma once

#include "conversations/thread/TimelineRow.h"
#include "foundation/models/KeyedRowsModel.h"

#include <QtQml/qqmlregistration.h>

namespace ostrane {

/// The open thread's texts and team notes, oldest first, keyed by the entry's id. Main thread.
class TimelineModel : public KeyedRowsModel<TimelineRow>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the thread pane")

public:
    enum Roles {
        EntryIdRole = Qt::UserRole,
        IsNoteRole,
        ItemIdRole,
        OutboundRole,
        OwnRole,
        AutomaticRole,
        SenderRole,
        BodyRole,
        MetaRole,
        FailureRole,
        FailedRole,
        MediaRole,
        HeadingRole,
        CanDeleteRole,
    };
    Q_ENUM(Roles)

    using KeyedRowsModel::KeyedRowsModel;

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
};

} // namespace ostrane
