#pragma once

#include "foundation/models/KeyedRowsModel.h"
#include "phone/notes/CallNoteCard.h"

#include <QtQml/qqmlregistration.h>

namespace ostrane {

/// The notes on the call as their cards read, in the server's order. Owned by the notes'
/// state, which replaces its rows. Main thread.
class CallNoteCardsModel : public KeyedRowsModel<CallNoteCard>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the call notes' state")

public:
    enum Roles { IdRole = Qt::UserRole, BylineRole, BodyRole };
    Q_ENUM(Roles)

    using KeyedRowsModel::KeyedRowsModel;

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
};

} // namespace ostrane
