#pragma once

#include "foundation/api/JSONValue.h"
#include "foundation/core/Errors.h"
#include "foundation/records/AIDisclosure.h"
#include "foundation/records/CallRecordingView.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace ostrane {

/// The server answered outside 200–299 (or the request road reports such an answer itself:
/// 401 without detail when nobody is signed in, 403 "ai_declined" when the person refused AI
/// processing). Its description is the text people see, by fixed rules.
class APIError : public Error
{
public:
    /// One refused input field.
    struct Field {
        QString path;
        QString message;
        bool operator==(const Field &) const = default;
    };
    /// The state of the call an action was refused for.
    struct CallState {
        std::optional<QString> status;
        bool operator==(const CallState &) const = default;
    };
    /// The `error` member of the server's error body.
    struct Detail {
        std::optional<QString> code;
        QString message;
        std::optional<QList<Field>> fields;
        std::optional<CallState> call;
        std::optional<CallRecordingView> recording;
        std::optional<JSONValue> contact;
        std::optional<QList<AIDisclosure>> permissions;
        bool operator==(const Detail &) const = default;
    };
    struct Body {
        Detail error;
    };

    explicit APIError(int status, std::optional<Detail> detail = std::nullopt,
                      std::optional<qint64> retryAfter = std::nullopt);

    /// 401 without detail: no session, or the stored one has expired.
    static APIError sessionExpired() { return APIError(401); }
    /// 403 "ai_declined": the person refused AI processing; nothing was sent again.
    static APIError aiDeclined();

    int status() const { return m_status; }
    const std::optional<Detail> &detail() const { return m_detail; }
    std::optional<qint64> retryAfter() const { return m_retryAfter; }
    /// The detail's code, when there is one.
    std::optional<QString> code() const { return m_detail ? m_detail->code : std::nullopt; }

    /// The text people see (also description()).
    QString errorDescription() const;
    QString description() const override { return errorDescription(); }
    /// The first field problem's message when there is one, else errorDescription(): one line
    /// for the call controls.
    QString shortMessage() const;

    /// The server's error body's detail; none when the body is empty, not JSON or not exactly
    /// that shape (a member of the wrong type included).
    static std::optional<Detail> readDetail(const QByteArray &body);
    /// A Retry-After header as whole seconds: blanks and tabs around it ignored, an optional
    /// sign, decimal digits; none for anything else (an HTTP date included).
    static std::optional<qint64> readRetryAfter(const QByteArray &header);

private:
    int m_status;
    std::optional<Detail> m_detail;
    std::optional<qint64> m_retryAfter;
};

OSTRANE_JSON_RECORD(APIError::Field, path, message)
OSTRANE_JSON_RECORD(APIError::CallState, status)
OSTRANE_JSON_RECORD(APIError::Detail, code, message, fields, call, recording, contact, permissions)
OSTRANE_JSON_RECORD(APIError::Body, error)

} // namespace ostrane
