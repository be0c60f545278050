#pragma once

#include "foundation/api/JSONValue.h"
#include "foundation/api/MultipartForm.h"
#include "foundation/core/CancellationToken.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <chrono>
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
    /// The whole exchange's time limit, however slowly the answer trickles in: by default 60 s,
    /// 120 s with a multipart or raw body. Past it the request fails as timed out.
    std::optional<std::chrono::milliseconds> timeLimit;
    /// The most reply bytes read; a longer answer is abandoned as it arrives and the request
    /// fails with ValidationError(tooLargeText).
    qint64 maxReplyBytes = defaultMaxReplyBytes;
    QString tooLargeText = QStringLiteral("The server sent more data than this app accepts in one answer.");

    static constexpr qint64 defaultMaxReplyBytes = qint64{16} * 1024 * 1024;
};

} // namespace ostrane
