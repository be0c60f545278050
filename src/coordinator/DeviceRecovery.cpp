#include "coordinator/DeviceRecovery.h"

#include <QCoreApplication>
#include <QPointer>

#include <QCoro/QCoroSignal>

namespace ostrane {

DeviceRecovery::DeviceRecovery(QCoro::Task<CallingDeviceRecord> work)
{
    QCoro::connect(drive(QPointer(this), std::move(work)), QCoreApplication::instance(), [] {});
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
    if (!m_finished)
        co_await qCoro(this, &DeviceRecovery::finished);
    if (m_failure)
        std::rethrow_exception(m_failure);
    co_return *m_record;
}

} // namespace ostrane
