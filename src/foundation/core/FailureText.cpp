/*
 * Rethrows the stored exception to sort it by type, since an exception_ptr cannot be inspected
 * directly.
 */
#include "foundation/core/FailureText.h"

#include "foundation/core/Errors.h"

namespace ostrane {

std::optional<QString> failureText(const std::exception_ptr &failure)
{
    if (!failure)
        return std::nullopt;
    try {
        std::rethrow_exception(failure);
    } catch (const CancelledError &) {
        // CancelledError is also an Error, so this handler must stay ahead of that one.
        return std::nullopt;
    } catch (const Error &error) {
        return error.description();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
    }
    return QStringLiteral("Something went wrong.");
}

} // namespace ostrane
