#include "coordinator/DeviceRecovery.h"

#include "calling/media/SignalWait.h"
#include "foundation/core/Detach.h"

#include <QCoreApplication>
#include <QPointer>

namespace ostrane {

DeviceRecovery::DeviceRecovery(QCoro::Task<CallingDeviceRecord> work)
{
    detach(drive(QPointer(this), std::move(work)));
}

QCoro::Task<> DeviceRecovery::drive(QPointer<DeviceRecovery> self, QCoro::Task<CallingDeviceRecord> work)
{
    std::optional<CallingDeviceRecord> record;
    std::exception_ptr failure;
    try {
        record = co_await std::move(work);
    } catch (...) {
        failure = std::current_exception();
    }
    if (self)
        self->finish(std::move(record), failure);
}

void DeviceRecovery::finish(std::optional<CallingDeviceRecord> record, std::exception_ptr failure)
{
    m_record = std::move(record);
    m_failure = std::move(failure);
    m_finished = true;
    Q_EMIT finished();
}

QCoro::Task<CallingDeviceRecord> DeviceRecovery::outcome()
{
    // Every waiter resumes by a queued call once the work has finished; the wait has no limit
    // of its own (the work's requests have theirs).
    while (!m_finished)
        co_await SignalWait(this, &DeviceRecovery::finished, std::chrono::hours(1));
    if (m_failure)
        std::rethrow_exception(m_failure);
    // A copy for each waiter: the task's result is moved out of what it is given.
    CallingDeviceRecord record = *m_record;
    co_return record;
}

} // namespace ostrane
