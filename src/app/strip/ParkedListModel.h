#pragma once

#include "coordinator/MacCallCoordinator.h"
#include "foundation/models/KeyedListModel.h"
#include "shell/sources/ParkedCallsSource.h"

#include <QDateTime>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace ostrane {

/// The rows of the parked-calls popover, in the store's order: each caller's name and detail,
/// the slot line with the time since parking (ticking every second while the list lives), and
/// the pick-up button's words; keyed by the park slot, so a call parked or picked up is one row
/// inserted or removed. Made with each opening of the popover. Main thread.
class ParkedListModel : public ostrane::KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(ostrane::ParkedCallsSource *parked READ parked WRITE setParked NOTIFY parkedChanged)
    Q_PROPERTY(ostrane::MacCallCoordinator *coordinator READ coordinator WRITE setCoordinator NOTIFY coordinatorChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Roles { NumberRole = Qt::UserRole, NameRole, DetailRole, LineRole, PickUpLabelRole, LastRole };
    Q_ENUM(Roles)

    explicit ParkedListModel(QObject *parent = nullptr);

    ParkedCallsSource *parked() const { return m_parked; }
    void setParked(ParkedCallsSource *parked);
    MacCallCoordinator *coordinator() const { return m_coordinator; }
    void setCoordinator(MacCallCoordinator *coordinator);
    int count() const { return int(m_rows.size()); }

    /// The time the rows are worded at; the list's own clock moves it every second.
    void setNow(const QDateTime &now);

    /// "Pick up": closes the popover first (pickingUp), then calls the parked call's slot with
    /// the caller named from this computer's contacts when they know the number.
    Q_INVOKABLE void pickUp(int row);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void parkedChanged();
    void coordinatorChanged();
    void countChanged();
    /// Sent before a pick-up places its call: the popover closes.
    void pickingUp();

private:
    void readRows();

    QPointer<ParkedCallsSource> m_parked;
    QPointer<MacCallCoordinator> m_coordinator;
    QList<ParkedCall> m_rows;
    QDateTime m_now = QDateTime::currentDateTimeUtc();
    QTimer m_clock;
};

} // namespace ostrane
