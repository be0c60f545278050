/*
 * Words the errors: what() is derived from each type's description(), and a DecodeError's path
 * grows from the innermost key outwards as enclosing levels prepend theirs.
 */
#include "foundation/core/Errors.h"

#include "foundation/core/TransportFailureText.h"

namespace ostrane {

const char *Error::what() const noexcept
{
    // The member owns the bytes, so the returned pointer holds until the next what() call or the
    // error's destruction.
    m_what = description().toUtf8();
    return m_what.constData();
}

ValidationError::ValidationError(QString message)
    : m_message(std::move(message))
{
}

QString CancelledError::description() const
{
    return QStringLiteral("The operation was cancelled.");
}

NetworkError::NetworkError(QNetworkReply::NetworkError code, QString detail, bool bodySent)
    : m_code(code)
    , m_detail(std::move(detail))
    , m_bodySent(bodySent)
{
}

QString NetworkError::description() const
{
    return transportFailureText(m_code);
}

DecodeError::DecodeError(QString reason, QString path)
    : m_reason(std::move(reason))
    , m_path(std::move(path))
{
}

QString DecodeError::description() const
{
    return m_path.isEmpty() ? m_reason : m_path + QStringLiteral(": ") + m_reason;
}

void DecodeError::prependKey(const QString &key)
{
    // A dot goes before a key but not before an index: "tenants" put before "[2].name" gives
    // "tenants[2].name".
    if (m_path.isEmpty() || m_path.startsWith(u'['))
        m_path = key + m_path;
    else
        m_path = key + u'.' + m_path;
}

void DecodeError::prependIndex(qsizetype index)
{
    const QString part = u'[' + QString::number(index) + u']';
    m_path = (m_path.isEmpty() || m_path.startsWith(u'[')) ? part + m_path : part + u'.' + m_path;
}

} // namespace ostrane
