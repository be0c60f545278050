/*
 * Maps a TransferRow to the values a QML delegate reads: data() picks one field per role and
 * roleNames() gives the name to bind it by. The rows and their lookup by index come from the
 * KeyedRowsModel base.
 */
#include "phone/transfer/TransferRowsModel.h"

namespace ostrane {

namespace {

QString kindName(Dialer::TransferTarget::Kind kind)
{
    switch (kind) {
    case Dialer::TransferTarget::Kind::person:
        return QStringLiteral("person");
    case Dialer::TransferTarget::Kind::group:
        return QStringLiteral("group");
    case Dialer::TransferTarget::Kind::room:
        return QStringLiteral("room");
    // Falls through to the return after the switch, which also answers for a value outside the
    // enum.
    case Dialer::TransferTarget::Kind::number:
        break;
    }
    return QStringLiteral("number");
}

} // namespace

QVariant TransferRowsModel::data(const QModelIndex &index, int role) const
{
    // An index without a row gives an invalid QVariant, as an unknown role does.
    const Row *row = rowAt(index);
    if (!row)
        return {};
    switch (role) {
    case KeyRole:
        return row->id;
    case NumberRole:
        return row->target.number;
    case NameRole:
        return row->target.name;
    case DetailRole:
        return row->target.detail;
    case KindRole:
        return kindName(row->target.kind);
    case SectionRole:
        return row->section;
    case FirstRole:
        return row->first;
    case LastRole:
        return row->last;
    // Delegates learn only whether a voicemail code exists; the code itself is not exposed through
    // this role.
    case VoicemailRole:
        return !row->voicemail.isEmpty();
    case TalksFirstRole:
        return row->talksFirst;
    default:
        return {};
    }
}

QHash<int, QByteArray> TransferRowsModel::roleNames() const
{
    return {{KeyRole, "key"},
            {NumberRole, "number"},
            {NameRole, "name"},
            {DetailRole, "detail"},
            {KindRole, "kind"},
            {SectionRole, "section"},
            {FirstRole, "first"},
            {LastRole, "last"},
            {VoicemailRole, "voicemail"},
            {TalksFirstRole, "talksFirst"}};
}

} // namespace ostrane
