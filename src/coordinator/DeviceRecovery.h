#pragma once

#include "calling/device/CallingDeviceRecord.h"

#include <QObject>

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>

namespace ostrane {

/// One running re-registration of this computer, shared by everyone who waits for it: each
/// waiter gets the same record or the same failure. The work runs held by the application, so
/// it finishes even when nobody waits any more. Main thread.
class DeviceRecovery final : public QObject
{
    Q_OBJECT

public:
    /// Starts the work at once.
    explicit DeviceRecovery(QCoro::Task<CallingDeviceRecord> work);

    bool isFinished() const { return m_finished; }
    /// Waits for the work: its record, or its failure thrown again. The caller keeps this object
    /// alive while it waits.
    QCoro::Task<CallingDeviceRecord> outcome();

Q_SIGNALS:
    void finished();

private:
    static QCoro::Task<> drive(QPointer<DeviceRecovery> self, QCoro::Task<CallingDeviceRecord> work);
    void finish(std::optional<CallingDeviceRecord> record, std::exception_ptr failure);

    bool m_finished = false;
    std::optional<CallingDeviceRecord> m_record;
    std::exception_ptr m_failure;
};

} // namespace ostrane
