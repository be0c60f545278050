/*
 * Carries an HTTP failure as an exception and words it for people. The two static readers take the
 * raw reply body and the Retry-After header and give nothing for input they cannot read, so a
 * malformed answer still yields an error with its status. The text methods work from the stored
 * status and detail alone.
 */
#include "foundation/api/APIError.h"

namespace ostrane {

APIError::APIError(int status, std::optional<Detail> detail, std::optional<qint64> retryAfter)
    : m_status(status)
    , m_detail(std::move(detail))
    , m_retryAfter(retryAfter)
{
}

APIError APIError::aiDeclined()
{
    Detail detail;
    detail.code = QStringLiteral("ai_declined");
    detail.message = QStringLiteral("Nothing was shared with the AI provider.");
    return APIError(403, std::move(detail));
}

QString APIError::errorDescription() const
{
    // Every error reads as a text: a server message that is empty or blank reads as if the
    // server had sent none.
    QString statusText = QStringLiteral("The server returned an error (%1).").arg(m_status);
    const bool hasMessage = m_detail && !m_detail->message.trimmed().isEmpty();
    const std::optional<QString> errorCode = code();
    // Any other code on a 401 reads as an expired session, even when the server sent a message of
    // its own.
    if (m_status == 401) {
        if (errorCode == u"invalid_credentials")
            return QStringLiteral("The username or password is incorrect.");
        if (errorCode == u"invalid_code")
            return hasMessage ? m_detail->message : statusText;
        return QStringLiteral("Your session has expired. Please sign in again.");
    }
    if (m_status == 409 && errorCode == u"stale_revision")
        return QStringLiteral("Someone else changed these settings. Reload before saving again.");
    if (!m_detail)
        return statusText;
    QString text = hasMessage ? m_detail->message : statusText;
    // Each field problem adds a line: message "Invalid input" with path "name" and "too long"
    // gives "Invalid input", then "name: too long".
    for (const Field &field : m_detail->fields.value_or(QList<Field>()))
        text += u'\n' + field.path + QStringLiteral(": ") + field.message;
    return text;
}

QString APIError::shortMessage() const
{
    if (m_detail && m_detail->fields && !m_detail->fields->isEmpty()
        && !m_detail->fields->constFirst().message.trimmed().isEmpty())
        return m_detail->fields->constFirst().message;
    return errorDescription();
}

std::optional<APIError::Detail> APIError::readDetail(const QByteArray &body)
{
    try {
        return json::decodeBytes<Body>(body).error;
    } catch (const DecodeError &) {
        return std::nullopt; // an unreadable error body only leaves the detail out
    }
}

std::optional<qint64> APIError::readRetryAfter(const QByteArray &header)
{
    QByteArrayView text(header);
    while (!text.isEmpty() && (text.front() == ' ' || text.front() == '\t'))
        text = text.sliced(1);
    while (!text.isEmpty() && (text.back() == ' ' || text.back() == '\t'))
        text.chop(1);
    // The sign is skipped for the digit check only; the parse below still reads it from text, so
    // "-5" gives -5 while a lone "+" gives none.
    QByteArrayView digits = text;
    if (!digits.isEmpty() && (digits.front() == '+' || digits.front() == '-'))
        digits = digits.sliced(1);
    if (digits.isEmpty())
        return std::nullopt;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
    }
    bool ok = false;
    const qint64 seconds = text.toLongLong(&ok, 10);
    // Digits alone do not guarantee a value: a number beyond the qint64 range passes the loop and
    // fails in the conversion, which gives none.
    return ok ? std::optional<qint64>(seconds) : std::nullopt;
}

} // namespace ostrane
