/*
 * Shows one address-book person by looking the id up again whenever the device, the id or the
 * address book's people change. Name and rows are replaced together in reread, and an id that is
 * not found leaves both empty.
 */
#include "people/others/DevicePaneState.h"

#include "foundation/core/Follow.h"
#include "foundation/phone/NumberKey.h"
#include "foundation/phone/PhoneNumbers.h"

namespace ostrane {

DevicePaneState::DevicePaneState(QObject *parent)
    : KeyedRowsModel(parent)
{
}

void DevicePaneState::setDevice(DeviceContacts *device)
{
    // When follow returns false there is nothing to read again. The reread below takes its people
    // from m_device, so it has to come after this call.
    if (!follow(m_device, device, this, &DevicePaneState::reread, &DeviceContacts::peopleChanged))
        return;
    reread();
}

void DevicePaneState::setPersonId(const QString &personId)
{
    if (m_personId == personId)
        return;
    m_personId = personId;
    reread();
}

void DevicePaneState::reread()
{
    QString name;
    QList<DeviceNumberRow> rows;
    if (m_device) {
        for (const DevicePerson &person : m_device->people()) {
            if (person.id != m_personId)
                continue;
            name = person.name;
            // The id is the row count before the append, so three numbers get "0", "1" and "2",
            // and a number stored twice still gives two distinct rows.
            for (const QString &number : person.numbers)
                rows.append({QString::number(rows.size()), number, formatPhoneNumber(number), numberKey(number)});
            break;
        }
    }
    m_name = name;
    setRows(rows);
    // Emitted last, since count and onlyNumber are computed from the rows just set.
    Q_EMIT changed();
}

QVariant DevicePaneState::data(const QModelIndex &index, int role) const
{
    const DeviceNumberRow *row = rowAt(index);
    if (!row)
        return {};
    switch (role) {
    case NumberRole:
        return row->number;
    case FormattedRole:
    case Qt::DisplayRole:
        return row->formatted;
    case SearchKeyRole:
        return row->searchKey;
    default:
        return {};
    }
}

QHash<int, QByteArray> DevicePaneState::roleNames() const
{
    return {{NumberRole, "number"}, {FormattedRole, "formatted"}, {SearchKeyRole, "searchKey"}};
}

} // namespace ostrane
