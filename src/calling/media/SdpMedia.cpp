#include "calling/media/SdpMedia.h"

#include <QStringList>

namespace ostrane {

QList<SdpMedia> SdpMedia::parse(const QString &sdp)
{
    QList<SdpMedia> sections;
    const QStringList lines = sdp.split(u'\n');
    for (QString line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.startsWith(u"m="_qs)) {
            SdpMedia media;
            media.kind = line.mid(2).section(u' ', 0, 0);
            media.direction = u"sendrecv"_qs;
            sections.append(media);
            continue;
        }
        if (sections.isEmpty() || !line.startsWith(u"a="_qs))
            continue;
        SdpMedia &media = sections.last();
        const QString attribute = line.mid(2);
        if (attribute.startsWith(u"mid:"_qs)) {
            media.mid = attribute.mid(4);
        } else if (attribute == u"sendrecv"_qs || attribute == u"sendonly"_qs || attribute == u"recvonly"_qs
                   || attribute == u"inactive"_qs) {
            media.direction = attribute;
        } else if (attribute.startsWith(u"msid:"_qs)) {
            media.trackId = attribute.mid(5).section(u' ', 1, 1);
        } else if (attribute.startsWith(u"ssrc:"_qs) && media.trackId.isEmpty()) {
            const qsizetype at = attribute.indexOf(u" msid:"_qs);
            if (at >= 0)
                media.trackId = attribute.mid(at + 6).section(u' ', 1, 1);
        }
    }
    return sections;
}

} // namespace ostrane
