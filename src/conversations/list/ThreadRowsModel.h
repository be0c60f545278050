#pragma once

#include "conversations/list/ThreadRow.h"
#include "foundation/models/KeyedRowsModel.h"

#include <QtQml/qqmlregistration.h>

namespace ostrane {

/// The rows of the thread list, keyed by the thread id; the `group` role heads a run of rows
/// (the view's sections). A row whose words are those on show (the same shared words) is
/// compared by its marks alone. Main thread.
class ThreadRowsModel : public KeyedRowsModel<ThreadRow>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the thread list")

public:
    enum Roles {
        ThreadIdRole = Qt::UserRole,
        GroupRole,
        TitleRole,
        PreviewRole,
        TimeRole,
        DetailRole,
        AssigneeRole,
        StatusRole,
        UnreadRole,
        PinnedRole,
        GroupTextRole,
        SelectedRole,
        ChosenRole,
    };
    Q_ENUM(Roles)

    using KeyedRowsModel::KeyedRowsModel;

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

protected:
    QList<int> updateRow(int index, ThreadRow &shown, const ThreadRow &next) override;
};

} // namespace ostrane
