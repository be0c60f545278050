#include "messaging/records/MessagingNumber.h"

#include "foundation/phone/PhoneNumbers.h"

namespace ostrane {

QString MessagingNumber::label() const
{
    // Spaces and tabs only: a line break in a friendly name stays as the company wrote it.
    QString name = friendly_name.value_or(QString());
    qsizetype start = 0;
    qsizetype end = name.size();
    while (start < end && (name.at(start) == u' ' || name.at(start) == u'\t'))
        ++start;
    while (end > start && (name.at(end - 1) == u' ' || name.at(end - 1) == u'\t'))
        --end;
    name = name.mid(start, end - start);
    return name.isEmpty() ? formatPhoneNumber(number) : name;
}

} // namespace ostrane
