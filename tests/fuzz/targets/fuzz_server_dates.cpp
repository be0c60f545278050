// Server dates: any text parses to a valid instant or to none, read the same as milliseconds, and
// the day of a parsed instant is found in any time zone the server may name.
#include "FuzzInput.h"

#include "foundation/dates/QuorvelDate.h"

using namespace ostrane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString input = fuzz::text(data, size);
    const std::optional<QDateTime> parsed = QuorvelDate::parse(input);
    if (parsed && !parsed->isValid())
        fuzz::fail("an invalid instant from parse");
    const std::optional<qint64> milliseconds = QuorvelDate::parseMSecs(input);
    if (milliseconds.has_value() != parsed.has_value() || (parsed && *milliseconds != parsed->toMSecsSinceEpoch()))
        fuzz::fail("parseMSecs and parse read the text apart");
    QuorvelDate::hasPassed(input, QDateTime(QDate(2030, 1, 1), QTime(12, 0), Qt::UTC));
    if (parsed) {
        QuorvelDate::dayString(*parsed, QStringLiteral("America/Phoenix"));
        QuorvelDate::dayString(*parsed, input); // the time zone's name from outside too
    }
    return 0;
}
