/*
 * Words dates and times through ICU in the user's locale. Both public routes, by template and by
 * style, describe the wanted shape as a text key and fetch a formatter from a per-thread cache,
 * opening one only on a miss. The shared format step then turns the instant into text. A failure
 * at any stage ends in an empty string, not an exception.
 */
#include "history/days/LocalizedDates.h"

#include <QLocale>

#include <unicode/udat.h>
#include <unicode/udatpg.h>

#include <functional>
#include <map>
#include <memory>

namespace ostrane {

namespace {

struct DateFormatCloser {
    void operator()(UDateFormat *format) const { udat_close(format); }
};
struct PatternGeneratorCloser {
    void operator()(UDateTimePatternGenerator *generator) const { udatpg_close(generator); }
};
using DateFormat = std::unique_ptr<UDateFormat, DateFormatCloser>;

// Read anew for each text, so a changed default locale leads to a different cache key and not to a
// formatter for the old language.
QByteArray localeName()
{
    return QLocale().name().toUtf8();
}

// Points into the string's own buffer, so the string must outlive the ICU call. Both sides use
// 16-bit UTF-16 units, which is why the cast holds.
const UChar *utf16(const QString &text)
{
    return reinterpret_cast<const UChar *>(text.utf16());
}

UDateFormatStyle icuStyle(LocalizedDates::Style style)
{
    switch (style) {
    case LocalizedDates::Style::none:
        return UDAT_NONE;
    case LocalizedDates::Style::short_:
        return UDAT_SHORT;
    case LocalizedDates::Style::medium:
        return UDAT_MEDIUM;
    case LocalizedDates::Style::long_:
        return UDAT_LONG;
    case LocalizedDates::Style::full:
        return UDAT_FULL;
    }
    return UDAT_NONE;
}

QString format(const DateFormat &formatter, const QDateTime &instant)
{
    // UDate also counts milliseconds since 1970 in UTC, so no conversion is needed; the zone is
    // part of the formatter.
    const UDate millis = UDate(instant.toMSecsSinceEpoch());
    UErrorCode status = U_ZERO_ERROR;
    // Called without a buffer only to learn the length. ICU then reports a buffer overflow, which
    // is the expected outcome here and not a failure.
    const int32_t length = udat_format(formatter.get(), millis, nullptr, 0, nullptr, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
        return {};
    QString out(length, Qt::Uninitialized);
    // ICU functions do nothing when handed a status that already holds an error, so the overflow
    // must be cleared before the real call.
    status = U_ZERO_ERROR;
    udat_format(formatter.get(), millis, reinterpret_cast<UChar *>(out.data()), length, nullptr, &status);
    // The buffer has no room counted for a terminating zero. ICU answers that with a warning,
    // which still counts as success.
    return U_SUCCESS(status) ? out : QString();
}

/// Opening an ICU formatter (and finding a template's pattern) costs far more than formatting
/// with it, and lists word thousands of times at once: each thread keeps the formatters it
/// made, by locale, zone and what they show. A formatter that could not be made stays null.
const DateFormat &cachedFormat(const QByteArray &locale, const QString &zoneId, const QString &shape,
                               const std::function<DateFormat()> &open)
{
    thread_local std::map<QString, DateFormat> formats;
    const QString key = QString::fromUtf8(locale) + u'\n' + zoneId + u'\n' + shape;
    auto it = formats.find(key);
    if (it == formats.end()) {
        // Clearing destroys every formatter of this thread, including ones returned earlier. A
        // returned reference must therefore be used before the next lookup on the same thread, as
        // both callers do.
        if (formats.size() >= 64)
            formats.clear();
        // A null result is stored too, so a shape that cannot be opened is not tried again until
        // the cache is cleared.
        it = formats.emplace(key, open()).first;
    }
    return it->second;
}

} // namespace

QString LocalizedDates::fromTemplate(const QDateTime &instant, const QTimeZone &zone, const QString &skeleton)
{
    const QByteArray locale = localeName();
    const QString zoneId = QString::fromUtf8(zone.id());
    // The prefix keeps template keys apart from style keys. The opener captures locals by
    // reference, which works because it runs, if at all, before cachedFormat returns.
    const DateFormat &formatter = cachedFormat(locale, zoneId, u"template "_qs + skeleton, [&]() -> DateFormat {
        UErrorCode status = U_ZERO_ERROR;
        const std::unique_ptr<UDateTimePatternGenerator, PatternGeneratorCloser> generator(
            udatpg_open(locale.constData(), &status));
        if (U_FAILURE(status))
            return {};
        // The skeleton names only the fields wanted; ICU supplies the locale's order and
        // punctuation. In English "EEEEMMMd" becomes a pattern that reads like "Monday, Dec 14".
        // As in format(), the first call only measures.
        const int32_t length =
            udatpg_getBestPattern(generator.get(), utf16(skeleton), int32_t(skeleton.size()), nullptr, 0, &status);
        if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
            return {};
        QString pattern(length, Qt::Uninitialized);
        status = U_ZERO_ERROR;
        udatpg_getBestPattern(generator.get(), utf16(skeleton), int32_t(skeleton.size()),
                              reinterpret_cast<UChar *>(pattern.data()), length, &status);
        if (U_FAILURE(status))
            return {};
        // UDAT_PATTERN in both style places tells ICU to take the layout from the pattern
        // argument.
        DateFormat opened(udat_open(UDAT_PATTERN, UDAT_PATTERN, locale.constData(), utf16(zoneId),
                                    int32_t(zoneId.size()), utf16(pattern), int32_t(pattern.size()), &status));
        return U_SUCCESS(status) ? std::move(opened) : DateFormat();
    });
    return formatter ? format(formatter, instant) : QString();
}

QString LocalizedDates::withStyles(const QDateTime &instant, const QTimeZone &zone, Style date, Style time)
{
    const QByteArray locale = localeName();
    const QString zoneId = QString::fromUtf8(zone.id());
    const QString shape = u"styles "_qs + QString::number(int(date)) + u' ' + QString::number(int(time));
    const DateFormat &formatter = cachedFormat(locale, zoneId, shape, [&]() -> DateFormat {
        UErrorCode status = U_ZERO_ERROR;
        // ICU expects the time style before the date style, the reverse of this method's own
        // parameters. Swapping them would compile and show the wrong parts.
        DateFormat opened(udat_open(icuStyle(time), icuStyle(date), locale.constData(), utf16(zoneId),
                                    int32_t(zoneId.size()), nullptr, -1, &status));
        return U_SUCCESS(status) ? std::move(opened) : DateFormat();
    });
    return formatter ? format(formatter, instant) : QString();
}

QString LocalizedDates::timeOfDay(const QDateTime &instant, const QTimeZone &zone)
{
    return withStyles(instant, zone, Style::none, Style::short_);
}

} // namespace ostrane
