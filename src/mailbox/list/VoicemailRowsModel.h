#pragma once

#include "foundation/models/KeyedRowsModel.h"
#include "mailbox/list/VoicemailDays.h"

#include <QtQml/qqmlregistration.h>

namespace ostrane {

/// The rows of one day of the Voicemail screen, keyed by the message id. Main thread.
class VoicemailRowsModel : public KeyedRowsModel<VoicemailRow>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the days of the Voicemail screen")

public:
    enum Roles {
        MessageIdRole = Qt::UserRole,
        BoxIdRole,
        CallerNameRole,
        CallerIdNameRole,
        IsNewRole,
        PlaceRole,
        TimeTextRole,
        DetailLineRole,
        PreviewRole,
        NumberRole,
        SavedContactIdRole,
        LastRole,
    };
    Q_ENUM(Roles)

    using KeyedRowsModel::KeyedRowsModel;

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
};

} // namespace ostrane
