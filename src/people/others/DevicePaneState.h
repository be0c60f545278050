#pragma once

#include "contacts/device/DeviceContacts.h"
#include "foundation/models/KeyedRowsModel.h"

#include <QPointer>
#include <QtQmlIntegration>

namespace ostrane {

/// One number of an address-book person as its pane shows it. A value.
struct DeviceNumberRow {
    /// The number's position, counted from 0.
    QString id;
    QString number;
    QString formatted;
    /// What "Search Calls" hands the Calls section.
    QString searchKey;
    bool operator==(const DeviceNumberRow &) const = default;
};

/// The pane of one person of the desktop's address book: the name and the numbers as they were
/// read, followed through every new read of the address book. Nothing of it leaves this computer:
/// the history is searched only when the person presses "Search Calls". Main thread.
class DevicePaneState : public KeyedRowsModel<DeviceNumberRow>
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ostrane::DeviceContacts *device READ device WRITE setDevice NOTIFY changed)
    Q_PROPERTY(QString personId READ personId WRITE setPersonId NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    /// The only number, which the header's Call dials without asking; empty otherwise.
    Q_PROPERTY(QString onlyNumber READ onlyNumber NOTIFY changed)

public:
    enum Roles { NumberRole = Qt::UserRole, FormattedRole, SearchKeyRole };
    Q_ENUM(Roles)

    explicit DevicePaneState(QObject *parent = nullptr);

    DeviceContacts *device() const { return m_device; }
    void setDevice(DeviceContacts *device);
    QString personId() const { return m_personId; }
    void setPersonId(const QString &personId);
    QString name() const { return m_name; }
    int count() const { return rowCount(); }
    QString onlyNumber() const { return rowCount() == 1 ? rows().constFirst().number : QString(); }

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void changed();

private:
    void reread();

    QPointer<DeviceContacts> m_device;
    QString m_personId;
    QString m_name;
};

} // namespace ostrane
