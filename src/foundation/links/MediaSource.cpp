/*
 * Builds the link request's path from whichever alternative the source holds, passing each id
 * through pathSegment before joining it in.
 */
#include "foundation/links/MediaSource.h"

#include "foundation/core/PathSegment.h"

namespace ostrane {

QString MediaSource::path() const
{
    if (const auto *recording = std::get_if<Recording>(&m_value))
        return u"call-history/"_qs + pathSegment(recording->callID) + u"/recording-link"_qs;
    const auto &message = std::get<Voicemail>(m_value);
    return u"voicemail-boxes/"_qs + pathSegment(message.boxID) + u"/messages/"_qs + pathSegment(message.messageID)
        + u"/link"_qs;
}

} // namespace ostrane
