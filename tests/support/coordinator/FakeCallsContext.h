#pragma once

#include "coordinator/calls/CallsContext.h"
#include "foundation/core/Errors.h"

namespace ostrane::test {

/// What the call lifecycle sees of its owner, as plain values a test sets and reads: no offers,
/// no call control and no registration behind it beyond the record the test gives, the
/// microphone granted; it counts the times the offers were asked to be reconciled and collects
/// the calls reported ended.
class FakeCallsContext final : public coordinator::CallsContext
{
public:
    std::optional<CallingDeviceRecord> registration;
    int reconciled = 0;
    QStringList ended;

    const QList<coordinator::Offer> &offers() const override { return m_offers; }
    void reconcileOffers() override { ++reconciled; }
    void updateRinging() override {}
    const std::optional<CallingDeviceRecord> &device() const override { return registration; }
    coordinator::Microphone microphone() const override { return coordinator::Microphone::granted; }
    bool updateRequired() const override { return false; }
    const std::optional<APIClient> &syncClient() const override { return m_noLoop; }
    QCoro::Task<CallingDeviceRecord> recoverDevice() override
    {
        throw CancelledError();
        co_return CallingDeviceRecord{};
    }
    void recoverDeviceInBackground() override {}
    bool isListening(const QString &) const override { return false; }
    void startListening(const QString &, const coordinator::Listening &) override {}
    bool isParked(const QString &) const override { return false; }
    bool isHandedOff(const QString &) const override { return false; }
    void callEnded(const QString &callId, bool) override { ended.append(callId); }
    void callConnected(const QString &) override {}
    void callDismissed(const QString &) override {}
    MacToasts *toasts() const override { return nullptr; }

private:
    QList<coordinator::Offer> m_offers;
    std::optional<APIClient> m_noLoop;
};

} // namespace ostrane::test
