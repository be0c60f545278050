#pragma once

#include "foundation/api/JSONValue.h"
#include "foundation/api/MultipartForm.h"
#include "foundation/core/CancellationToken.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <optional>

namespace ostrane {

/// Body bytes sent unchanged with their own content type.
struct RawBody {
    QByteArray data;
    QString contentType;
};

/// One request of the API client. At most one body is sent: json wins over multipart, which
/// wins over raw.
///
///     co_await client.request({.path = QStringLiteral("auth/login"), .method = QStringLiteral("POST"),
///                              .json = JSONObject{{QStringLiteral("username"), name}}});
struct APIRequest {
    /// Relative to the API base address, no leading slash, optionally with a query.
    QString path;
    QString method = QStringLiteral("GET");
    std::optional<JSONObject> json;
    std::optional<MultipartForm> multipart;
    std::optional<RawBody> raw;
    /// Extra headers (Idempotency-Key); an Authorization among them is never sent.
    QMap<QString, QString> headers;
    /// Cancelling aborts the transfer; the request then fails with CancelledError.
    CancellationToken cancellation;
    /// A reply body larger than this aborts the transfer with ValidationError "The file is too
    /// large to download." (downloads of outside files); none: no limit.
    std::optional<qint64> maxReplyBytes;
};

} // namespace ostrane
