/*
 * Serves the picker's rows to QML, one field per role. The choice is already folded into each row,
 * so data() only reads, and a new choice shows once the rows are replaced.
 */
#include "phone/drop/DropRecordingsModel.h"

namespace ostrane {

QVariant DropRecordingsModel::data(const QModelIndex &index, int role) const
{
    const Row *row = rowAt(index);
    if (!row)
        return {};
    switch (role) {
    case FileIdRole:
        return row->id;
    case NameRole:
        return row->name;
    case TrailingRole:
        return row->trailing;
    case PhoneAudioRole:
        return row->phoneAudio;
    case ChosenRole:
        return row->chosen;
    case PreparingRole:
        return row->preparing;
    case OffersDropRole:
        return row->offersDrop;
    default:
        return {};
    }
}

QHash<int, QByteArray> DropRecordingsModel::roleNames() const
{
    // Delegates bind to these names, so renaming one here breaks the QML that uses it.
    return {{FileIdRole, "fileId"},         {NameRole, "name"},     {TrailingRole, "trailing"},
            {PhoneAudioRole, "phoneAudio"}, {ChosenRole, "chosen"}, {PreparingRole, "preparing"},
            {OffersDropRole, "offersDrop"}};
}

} // namespace ostrane
