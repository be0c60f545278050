#include "foundation/core/UserText.h"

#include "foundation/core/Errors.h"

#include <QLoggingCategory>

namespace ostrane {

namespace {

Q_LOGGING_CATEGORY(lcUserText, "ostrane.foundation.errors")

} // namespace

QString unreadableReplyMessage()
{
    return QStringLiteral(
        "The server returned data this app could not read. Please update the app or contact support.");
}

std::optional<QString> userText(const std::exception_ptr &error)
{
    if (!error)
        return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const CancelledError &) {
        return std::nullopt;
    } catch (const DecodeError &e) {
        qCWarning(lcUserText).noquote() << "Data could not be read:" << e.description();
        return unreadableReplyMessage();
    } catch (const Error &e) {
        return e.description();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("Something went wrong.");
}

} // namespace ostrane
