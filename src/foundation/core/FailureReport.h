#pragma once

#include <QString>

#include <exception>
#include <functional>

namespace ostrane {

/// How a change a screen asked for tells it that the change failed: the store words the failure
/// (its own sentence, or userText() of the error) and calls the report the screen handed it with
/// that change; the screen alone chooses where the sentence shows (an error toast through
/// toastFailures(), a sheet's line, a field's error). An empty report shows it nowhere.
using FailureReport = std::function<void(const QString &sentence)>;

/// Reports `failure` in the words of userText(), after `lead` ("Couldn’t play it. "); a
/// cancellation, or an empty report, says nothing.
void reportFailure(const FailureReport &report, const std::exception_ptr &failure, const QString &lead = {});

} // namespace ostrane
