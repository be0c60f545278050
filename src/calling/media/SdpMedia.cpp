/*
 * Reads the media sections of a session description and rewrites their directions, working line by
 * line on the text. parse() opens an entry at each m= line and lets the attribute lines that
 * follow fill the latest one. withDirections() cuts the text at section starts, edits the sections
 * asked for and joins the pieces again, so the rest keeps its wording and order. hasOpus() depends
 * on the lower case parse() gives codec names.
 */
#include "calling/media/SdpMedia.h"

#include <QStringList>

#include <algorithm>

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
            // m=<kind> <port>[/<count>] <proto> <format> …
            const QStringList fields = line.mid(2).split(u' ', Qt::SkipEmptyParts);
            // value() gives an empty string past the end of the list, so a short m= line leaves an
            // empty kind or a port that fails to convert, not an access out of range.
            media.kind = fields.value(0);
            bool numeric = false;
            const int port = fields.value(1).section(u'/', 0, 0).toInt(&numeric);
            // "audio 9/2 RTP/AVP 111" gives port 9; "audio 9 RTP/AVP" has only three fields and
            // gives -1, as does a port of 70000.
            media.port = numeric && fields.size() >= 4 && port >= 0 && port <= 65535 ? port : -1;
            // A section without a direction attribute counts as sendrecv, the SDP default; a later
            // attribute line replaces it.
            media.direction = u"sendrecv"_qs;
            sections.append(media);
            continue;
        }
        // Also keeps last() below from being called on an empty list.
        if (sections.isEmpty() || !line.startsWith(u"a="_qs))
            continue;
        SdpMedia &media = sections.last();
        const QString attribute = line.mid(2);
        if (attribute.startsWith(u"mid:"_qs)) {
            media.mid = attribute.mid(4);
        } else if (attribute == u"sendrecv"_qs || attribute == u"sendonly"_qs || attribute == u"recvonly"_qs
                   || attribute == u"inactive"_qs) {
            media.direction = attribute;
        } else if (attribute.startsWith(u"rtpmap:"_qs)) {
            // Drops the payload number: "rtpmap:111 OPUS/48000/2" is stored as "opus/48000/2".
            media.codecs.append(attribute.section(u' ', 1).toLower());
        } else if (attribute.startsWith(u"extmap:"_qs)
                   && attribute.section(u' ', 1, 1) == u"urn:ietf:params:rtp-hdrext:ssrc-audio-level"_qs) {
            // extmap:<id>[/<direction>] <uri> [<attributes>]
            media.audioLevelId = attribute.mid(7).section(u' ', 0, 0).section(u'/', 0, 0).toInt();
        } else if (attribute.startsWith(u"msid:"_qs)) {
            // The second word is the track; the first names the stream. This assignment is
            // unconditional, while the ssrc form applies only to an empty trackId, so the msid
            // line wins in whichever order the two appear.
            media.trackId = attribute.mid(5).section(u' ', 1, 1);
        } else if (attribute.startsWith(u"ssrc:"_qs) && media.trackId.isEmpty()) {
            const qsizetype at = attribute.indexOf(u" msid:"_qs);
            if (at >= 0)
                media.trackId = attribute.mid(at + 6).section(u' ', 1, 1);
        }
    }
    return sections;
}

namespace {

bool isDirection(QStringView attribute)
{
    return attribute == u"a=sendrecv" || attribute == u"a=sendonly" || attribute == u"a=recvonly"
        || attribute == u"a=inactive";
}

} // namespace

QString SdpMedia::withDirections(const QString &sdp, const QHash<QString, QString> &directionOfMid)
{
    if (directionOfMid.isEmpty())
        return sdp;
    const QString lineBreak = sdp.contains(u"\r\n"_qs) ? u"\r\n"_qs : u"\n"_qs;
    // The separator swallows "m=", so element 0 is the session part, which the loop skips, and
    // every later element starts with the media kind. Joining with the same separator restores the
    // text.
    QStringList sections = sdp.split(lineBreak + u"m="_qs);
    for (qsizetype i = 1; i < sections.size(); ++i) {
        QStringList lines = sections[i].split(lineBreak);
        QString mid;
        for (const QString &line : std::as_const(lines)) {
            if (line.startsWith(u"a=mid:"_qs))
                mid = line.mid(6);
        }
        const auto wanted = directionOfMid.constFind(mid);
        // A section without a mid stays unchanged, even if the map holds an empty key.
        if (mid.isEmpty() || wanted == directionOfMid.cend())
            continue;
        const QString attribute = u"a="_qs + *wanted;
        const auto at = std::find_if(lines.begin(), lines.end(), [](const QString &line) { return isDirection(line); });
        if (at != lines.end()) {
            *at = attribute;
        } else {
            // After the m= line's own fields and before a trailing empty line.
            lines.insert(lines.last().isEmpty() ? lines.size() - 1 : lines.size(), attribute);
        }
        sections[i] = lines.join(lineBreak);
    }
    return sections.join(lineBreak + u"m="_qs);
}

bool SdpMedia::hasOpus() const
{
    return std::any_of(codecs.begin(), codecs.end(), [](const QString &codec) {
        // The slash in the prefix lets a channel count follow but keeps a longer clock rate such
        // as "opus/480000" from matching.
        return codec == u"opus/48000"_qs || codec.startsWith(u"opus/48000/"_qs);
    });
}

} // namespace ostrane
