/*
 * Turns a stored exception into words for a person by rethrowing it and letting the first matching
 * handler choose.
 */
#include "foundation/core/UserText.h"

#include "foundation/core/Errors.h"

namespace ostrane {

std::optional<QString> userText(const std::exception_ptr &error)
{
    // std::rethrow_exception requires a non-null pointer, so no error leaves here.
    if (!error)
        return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const CancelledError &) {
        return std::nullopt;
    } catch (const Error &e) {
        return e.description();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("Something went wrong.");
}

} // namespace ostrane
