#include "foundation/api/URLSession.h"

#include <QNetworkReply>
#include <QPointer>

namespace ostrane {

URLSession::URLSession(QObject *parent)
    : QNetworkAccessManager(parent)
{
}

URLSession::~URLSession()
{
    close();
}

void URLSession::close()
{
    m_closed = true;
    // Each abort finishes its reply at once and resumes what awaited it, which may let another
    // reply go: guarded, so a reply freed meanwhile is skipped.
    QList<QPointer<QNetworkReply>> out;
    for (QNetworkReply *reply : findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly))
        out.append(reply);
    for (const QPointer<QNetworkReply> &reply : std::as_const(out)) {
        if (reply)
            reply->abort();
    }
}

} // namespace ostrane
