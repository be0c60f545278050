/*
 * Turns the exception kept from a failed request into a yes-or-no answer or a text, and a finished
 * hand-off into the sentence the person reads. The functions share no state and can be called in
 * any order. An answer from the server is recognised by its APIError; other failures take the
 * fallback. The two hand-off functions divide the four kinds between them, so a caller can ask
 * both and gets a text from one at most.
 */
#include "coordinator/control/ControlRules.h"

#include "calling/parking/ParkedCall.h"
#include "coordinator/ConnectionRules.h"
#include "foundation/api/APIError.h"
#include "foundation/core/Errors.h"

namespace ostrane::coordinator::ControlRules {

using ConnectionRules::apiError;

// For example 404 and 503 are definite, while 504 is not: a gateway that stopped waiting cannot
// tell whether the request was carried out.
bool isDefinite(const std::exception_ptr &error)
{
    const auto api = apiError(error);
    return api && (api->status() < 500 || api->status() == 502 || api->status() == 503);
}

QString shortMessageOr(const std::exception_ptr &error, const QString &fallback)
{
    const auto api = apiError(error);
    return api ? api->shortMessage() : fallback;
}

QString describeFailure(const std::exception_ptr &error, const QString &failureText)
{
    try {
        // Rethrowing a null pointer is undefined behaviour, so without an error the plain
        // failureText is returned at the end.
        if (error)
            std::rethrow_exception(error);
    } catch (const APIError &api) {
        return api.shortMessage();
    } catch (const Error &other) {
        return failureText + u' ' + other.description();
    } catch (const std::exception &other) {
        return failureText + u' ' + QString::fromLocal8Bit(other.what());
    } catch (...) {
    }
    return failureText;
}

std::optional<QString> errorCode(const std::exception_ptr &error)
{
    const auto api = apiError(error);
    return api ? api->code() : std::nullopt;
}

std::optional<QString> handoffSaid(const Handoff &to, const QString &name, const QString &otherName)
{
    switch (to.kind) {
    case Handoff::Kind::number:
        return QStringLiteral("Transferred ") + name + QStringLiteral(" to ") + to.label + u'.';
    case Handoff::Kind::call:
        return name + QStringLiteral(" is now talking with ") + otherName + u'.';
    case Handoff::Kind::park:
    case Handoff::Kind::drop:
        break;
    }
    return std::nullopt;
}

std::optional<QString> handoffParked(const Handoff &to, const QString &name)
{
    switch (to.kind) {
    case Handoff::Kind::park:
        return ParkedCall::toastText(to.slot, name);
    case Handoff::Kind::drop:
        // The name is read only when ready is set; otherwise the quotation marks enclose nothing.
        return QStringLiteral("Playing “") + (to.ready ? to.ready->name : QString())
            + QStringLiteral("”. You've left the call.");
    case Handoff::Kind::number:
    case Handoff::Kind::call:
        break;
    }
    return std::nullopt;
}

} // namespace ostrane::coordinator::ControlRules
