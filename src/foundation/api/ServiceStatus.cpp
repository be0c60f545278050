/*
 * Reads service notices from reply headers and holds the current one; readNotice changes nothing,
 * so its caller must pass the words to setWords.
 */
#include "foundation/api/ServiceStatus.h"

#include "foundation/core/AssignIfChanged.h"

#include <QCoreApplication>
#include <QPointer>

namespace ostrane {

ServiceStatus::ServiceStatus(QObject *parent)
    : QObject(parent)
{
}

ServiceStatus *ServiceStatus::shared()
{
    // The pointer turns null when the application deletes its child, so a later call makes a new
    // instance instead of returning a dangling one.
    static QPointer<ServiceStatus> instance;
    if (!instance)
        instance = new ServiceStatus(QCoreApplication::instance());
    return instance;
}

ServiceStatus::Reading ServiceStatus::readNotice(const ReplyHeaders &headers)
{
    // Only replies that carry the update header speak about the notice at all.
    if (!headers.value("X-App-Update"))
        return {};
    return Reading{true, headers.decodedText("X-Service-Status")};
}

void ServiceStatus::setWords(std::optional<QString> words)
{
    if (assignIfChanged(m_words, std::move(words)))
        Q_EMIT wordsChanged();
}

} // namespace ostrane
