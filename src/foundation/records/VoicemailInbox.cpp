/*
 * Builds an inbox's display line, an absent number counting as an empty part.
 */
#include "foundation/records/VoicemailInbox.h"

#include "foundation/core/JoinedLine.h"

namespace ostrane {

QString VoicemailInbox::label() const
{
    return JoinedLine::join({number.value_or(QString()), name});
}

} // namespace ostrane
