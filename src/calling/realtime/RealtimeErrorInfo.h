#pragma once

#include "foundation/json/JsonCodec.h"

#include <QString>

#include <memory>

namespace ostrane {

/// An error of the realtime service, as it travels in protocol messages and state changes:
/// the service's numeric code, an HTTP-like status and a message for logs (never shown as is).
struct RealtimeErrorInfo {
    int code = 0;
    int statusCode = 0;
    QString message;
    /// What caused it, when it wraps another error (a refused token request).
    std::shared_ptr<const RealtimeErrorInfo> cause;

    RealtimeErrorInfo() = default;
    RealtimeErrorInfo(int code, int statusCode, QString message);

    /// 40140 ≤ code < 40150, or status 401 with no more precise code: the token must be renewed.
    bool isTokenError() const;
    /// Only the code and status; the message is for people reading logs.
    bool operator==(const RealtimeErrorInfo &other) const
    {
        return code == other.code && statusCode == other.statusCode;
    }

    // The codes the client itself reports.
    static RealtimeErrorInfo disconnected();
    static RealtimeErrorInfo suspended();
    static RealtimeErrorInfo closed();
    static RealtimeErrorInfo connectionTimeout();
    static RealtimeErrorInfo idleTimeout(int milliseconds);
    static RealtimeErrorInfo tokenRequestTimeout();
    static RealtimeErrorInfo authFailed(const RealtimeErrorInfo &cause);
    static RealtimeErrorInfo attachTimeout();
    static RealtimeErrorInfo detachedByServer();
    /// The service's certificate was refused: no attempt can connect.
    static RealtimeErrorInfo untrustedServer();
    bool isUntrustedServer() const { return *this == untrustedServer(); }
};

namespace json {

/// The wire form {"code", "statusCode", "message", …}: members the service leaves out are
/// zero or empty, members of another type fail.
template<>
struct Codec<RealtimeErrorInfo> {
    static RealtimeErrorInfo decode(const QJsonValue &value);
    static QJsonValue encode(const RealtimeErrorInfo &error);
};

} // namespace json

} // namespace ostrane
