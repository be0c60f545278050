#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

namespace ostrane {

/// How a store of this area shows its outcome as a toast without knowing the kit's toast queue:
/// the message, whether it is an error, and an undo action or none. The application hands in
/// one that shows through its toasts.
using StatusToast = std::function<void(const QString &message, bool isError, std::function<QCoro::Task<>()> undo)>;

} // namespace ostrane
