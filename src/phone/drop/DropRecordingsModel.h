#pragma once

#include "foundation/models/KeyedRowsModel.h"
#include "phone/drop/DropRecording.h"

#include <QtQml/qqmlregistration.h>

namespace ostrane {

/// The voicemail-drop picker's rows, by name. Owned by the drop control's state, which
/// replaces the rows when the files are read and whenever the choice moves. Main thread.
class DropRecordingsModel : public KeyedRowsModel<DropRecording>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the voicemail drop's state")

public:
    enum Roles {
        FileIdRole = Qt::UserRole,
        NameRole,
        TrailingRole,
        PhoneAudioRole,
        ChosenRole,
        PreparingRole,
        OffersDropRole
    };
    Q_ENUM(Roles)

    using Row = DropRecording;
    using KeyedRowsModel::KeyedRowsModel;

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
};

} // namespace ostrane
