#include "foundation/records/VoicemailInbox.h"

#include <QStringList>

namespace ostrane {

QString VoicemailInbox::label() const
{
    QStringList parts;
    if (number && !number->isEmpty())
        parts.append(*number);
    if (!name.isEmpty())
        parts.append(name);
    return parts.join(u" · ");
}

} // namespace ostrane
