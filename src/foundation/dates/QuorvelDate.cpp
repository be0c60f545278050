#include "foundation/dates/QuorvelDate.h"

#include "foundation/dates/DayFormatter.h"

namespace ostrane {

namespace {

class Reader
{
public:
    explicit Reader(QStringView text)
        : m_text(text)
    {
    }

    bool atEnd() const { return m_pos == m_text.size(); }
    bool peek(char16_t c) const { return m_pos < m_text.size() && m_text[m_pos] == c; }

    bool expect(char16_t c)
    {
        if (!peek(c))
            return false;
        ++m_pos;
        return true;
    }

    bool isDigit() const { return m_pos < m_text.size() && m_text[m_pos] >= u'0' && m_text[m_pos] <= u'9'; }

    /// Exactly `count` ASCII digits as a number, or -1.
    int number(int count)
    {
        int value = 0;
        for (int i = 0; i < count; ++i) {
            if (!isDigit())
                return -1;
            value = value * 10 + (m_text[m_pos++].unicode() - u'0');
        }
        return value;
    }

    /// Milliseconds of a fraction of one or more digits (digits past the third are dropped), or -1.
    int fractionMilliseconds()
    {
        if (!isDigit())
            return -1;
        int value = 0;
        int digits = 0;
        for (; isDigit(); ++digits) {
            const int digit = m_text[m_pos++].unicode() - u'0';
            if (digits < 3)
                value = value * 10 + digit;
        }
        for (; digits < 3; ++digits)
            value *= 10;
        return value;
    }

private:
    QStringView m_text;
    qsizetype m_pos = 0;
};

/// Seconds east of UTC for "Z" or "+hh:mm"/"-hh:mm", or none.
std::optional<int> readOffset(Reader &reader)
{
    if (reader.expect(u'Z'))
        return 0;
    int sign = 1;
    if (reader.expect(u'-'))
        sign = -1;
    else if (!reader.expect(u'+'))
        return std::nullopt;
    const int hours = reader.number(2);
    if (hours < 0 || hours > 23 || !reader.expect(u':'))
        return std::nullopt;
    const int minutes = reader.number(2);
    if (minutes < 0 || minutes > 59)
        return std::nullopt;
    return sign * (hours * 3600 + minutes * 60);
}

/// Days from 1970-01-01 to the given day of the proleptic Gregorian calendar (a valid date).
qint64 daysSinceEpoch(int year, int month, int day)
{
    // Counted in eras of 400 years from a year that starts in March, so the leap day ends it.
    const int shifted = month <= 2 ? year - 1 : year;
    const int era = (shifted >= 0 ? shifted : shifted - 399) / 400;
    const int yearOfEra = shifted - era * 400;
    const int dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return qint64(era) * 146097 + dayOfEra - 719468;
}

} // namespace

std::optional<qint64> QuorvelDate::parseMSecs(QStringView text)
{
    // Qt's own ISO reader takes a date without a time, a missing zone and more; the server's
    // two forms are read here by hand instead.
    Reader reader(text);
    const int year = reader.number(4);
    if (year < 0 || !reader.expect(u'-'))
        return std::nullopt;
    const int month = reader.number(2);
    if (month < 0 || !reader.expect(u'-'))
        return std::nullopt;
    const int day = reader.number(2);
    if (day < 0 || !reader.expect(u'T'))
        return std::nullopt;
    const int hour = reader.number(2);
    if (hour < 0 || !reader.expect(u':'))
        return std::nullopt;
    const int minute = reader.number(2);
    if (minute < 0 || !reader.expect(u':'))
        return std::nullopt;
    const int second = reader.number(2);
    if (second < 0)
        return std::nullopt;
    int milliseconds = 0;
    if (reader.expect(u'.')) {
        milliseconds = reader.fractionMilliseconds();
        if (milliseconds < 0)
            return std::nullopt;
    }
    const std::optional<int> offset = readOffset(reader);
    if (!offset || !reader.atEnd())
        return std::nullopt;
    if (!QDate::isValid(year, month, day) || !QTime::isValid(hour, minute, second, milliseconds))
        return std::nullopt;
    const int fromDayStart = hour * 3600 + minute * 60 + second - *offset;
    const qint64 seconds = daysSinceEpoch(year, month, day) * 86400 + fromDayStart;
    return seconds * 1000 + milliseconds;
}

std::optional<QDateTime> QuorvelDate::parse(QStringView text)
{
    const std::optional<qint64> milliseconds = parseMSecs(text);
    if (!milliseconds)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(*milliseconds, Qt::UTC);
}

QString QuorvelDate::dayString(const QDateTime &instant, const QString &timeZoneId)
{
    static DayFormatter shared; // made once, safely, on first use from any thread
    return shared.dayString(instant, timeZoneId);
}

bool QuorvelDate::hasPassed(QStringView text, const QDateTime &now)
{
    const std::optional<QDateTime> instant = parse(text);
    return !instant || *instant <= now;
}

} // namespace ostrane
