#pragma once

#include "foundation/api/JSONValue.h"
#include "foundation/api/MultipartForm.h"

#include <QMap>
#include <QString>

#include <optional>

namespace ostrane {

/// One request that carries the signed-in person's token.
struct SessionRequest {
    /// A whole path below the API base address, or with tenantScoped the sub-path below the
    /// account's tenant path (possibly empty). Either may end in a query. Ids in it went
    /// through pathSegment().
    QString path;
    QString method = QStringLiteral("GET");
    std::optional<JSONObject> json;
    std::optional<MultipartForm> multipart;
    QMap<QString, QString> headers;
    bool tenantScoped = false;
    /// A download of an outside file (an attachment): the most bytes read, past which the
    /// request fails with "The file is too large to download."; none: the API's own cap.
    std::optional<qint64> maxReplyBytes;
    /// A success counts even when the session changed hands while the request was out (a
    /// delivery the server has taken must not be made again by the next session).
    bool answerOutlivesToken = false;
};

} // namespace ostrane
