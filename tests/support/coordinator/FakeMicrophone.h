#pragma once

#include "platform/microphone/MicrophoneAccess.h"

namespace ostrane::test {

/// The desktop's microphone permission as the test sets it: `status` now, and what a request
/// answers (which becomes the status). Counts the requests.
class FakeMicrophone : public MicrophoneAccess
{
public:
    Status status() const override { return current; }
    QCoro::Task<bool> request() override
    {
        ++requests;
        current = allow ? Status::authorized : Status::denied;
        co_return allow;
    }

    Status current = Status::notDetermined;
    bool allow = true;
    int requests = 0;
};

} // namespace ostrane::test
