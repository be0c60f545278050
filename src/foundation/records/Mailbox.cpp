/*
 * Turns typed text into a list without checking the addresses: "a, ,b" gives "a" and "b".
 */
#include "foundation/records/Mailbox.h"

namespace ostrane {

QStringList parseEmailList(const QString &text)
{
    QStringList addresses;
    for (const QStringView piece : QStringView(text).split(u',')) {
        const QStringView address = piece.trimmed();
        if (!address.isEmpty())
            addresses.append(address.toString());
    }
    return addresses;
}

} // namespace ostrane
