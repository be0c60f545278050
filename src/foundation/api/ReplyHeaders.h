#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace ostrane {

/// The headers of one HTTP reply, looked up by name without regard to letter case.
class ReplyHeaders
{
public:
    using Pairs = QList<QPair<QByteArray, QByteArray>>;

    ReplyHeaders() = default;
    explicit ReplyHeaders(Pairs pairs)
        : m_pairs(std::move(pairs))
    {
    }

    /// The first header of that name, or none when absent.
    std::optional<QByteArray> value(const QByteArray &name) const;
    /// The length of the body that Content-Length announces, also when written as a list of the
    /// same length ("42, 42"), which HTTP lets a recipient take as one; none when absent or
    /// unreadable.
    std::optional<qint64> contentLength() const;
    /// A header written with percent escapes (the update note, the service notice): decoded,
    /// read as UTF-8 and trimmed of white space and line breaks. None when the header is absent,
    /// holds an invalid escape or invalid UTF-8, or is blank.
    std::optional<QString> decodedText(const QByteArray &name) const;

private:
    Pairs m_pairs;
};

} // namespace ostrane
