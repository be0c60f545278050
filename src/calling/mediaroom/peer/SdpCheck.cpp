/*
 * Returns the first reason found against a description, going from its type and opening to each
 * section's port, mid and codecs. An offer is finished there; an answer is also compared with the
 * local offer, section by section and in order.
 */
#include "calling/mediaroom/peer/SdpCheck.h"

#include "calling/mediaroom/peer/SdpMedia.h"

namespace ostrane {

std::optional<QString> SdpCheck::refusal(const QString &type, const QString &remote, const QString &localOffer)
{
    const bool answer = type == u"answer"_qs;
    if (!answer && type != u"offer"_qs)
        return u"a session description of unknown type"_qs;
    if (!remote.startsWith(u"v=0"_qs))
        return u"not a session description"_qs;
    const QList<SdpMedia> sections = SdpMedia::parse(remote);
    if (sections.isEmpty())
        return u"a session description without media"_qs;
    for (const SdpMedia &media : sections) {
        // parse() marks an unusable m= line with −1. Port 0 is valid here and exempts an audio
        // section from the Opus test below.
        if (media.port < 0)
            return u"a malformed media line"_qs;
        if (media.mid.isEmpty())
            return u"a media section without an id"_qs;
        // What we cannot play or send: an audio section without Opus.
        if (media.kind == u"audio"_qs && media.port > 0 && !media.hasOpus())
            return u"audio without the Opus codec"_qs;
    }
    if (!answer)
        return std::nullopt;
    const QList<SdpMedia> offered = SdpMedia::parse(localOffer);
    // Equal sizes let the loop below use one index for both lists.
    if (sections.size() != offered.size())
        return u"an answer with other media sections than the offer"_qs;
    for (qsizetype i = 0; i < sections.size(); ++i) {
        // Position counts: the same mids in another order are refused too.
        if (sections[i].kind != offered[i].kind || sections[i].mid != offered[i].mid)
            return u"an answer with other media sections than the offer"_qs;
        // webrtcbin skips a refused data section (its channels stay closed), but not audio.
        if (sections[i].port == 0 && sections[i].kind != u"application"_qs) {
            return sections[i].kind == u"audio"_qs ? u"an answer that refuses our audio"_qs
                                                   : u"an answer that refuses a media section"_qs;
        }
    }
    return std::nullopt;
}

} // namespace ostrane
