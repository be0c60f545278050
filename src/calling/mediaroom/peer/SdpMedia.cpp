/*
 * Reads session descriptions into a list of sections, and rewrites them as text. parse() goes
 * through the lines once, each attribute going to the section opened last. The other static
 * methods cut the text with SdpSections, find sections by mid, and change or read only those, so
 * the remaining lines are joined back as they came. The rewriting ones return the text untouched
 * when given no mids. mediaLines yields m= lines keyed by mid, the form that withSectionsRefused
 * takes.
 */
#include "calling/mediaroom/peer/SdpMedia.h"

#include <QStringList>

#include <algorithm>

namespace ostrane {

QList<SdpMedia> SdpMedia::parse(const QString &sdp)
{
    QList<SdpMedia> sections;
    const QStringList lines = sdp.split(u'\n');
    for (QString line : lines) {
        // Splitting at the line feed alone and dropping the carriage return here accepts both
        // kinds of line end.
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.startsWith(u"m="_qs)) {
            SdpMedia media;
            // m=<kind> <port>[/<count>] <proto> <format> …
            const QStringList fields = line.mid(2).split(u' ', Qt::SkipEmptyParts);
            media.kind = fields.value(0);
            bool numeric = false;
            const int port = fields.value(1).section(u'/', 0, 0).toInt(&numeric);
            // "m=audio 9/2 RTP/AVP 0" gives port 9; port 70000, or a line without a format, gives
            // −1. The section is kept either way, so that a caller can see it is malformed.
            media.port = numeric && fields.size() >= 4 && port >= 0 && port <= 65535 ? port : -1;
            // The default that holds until a direction attribute of the section replaces it.
            media.direction = u"sendrecv"_qs;
            sections.append(media);
            continue;
        }
        // Attributes before the first m= line belong to the whole session and are skipped, a
        // direction among them.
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
            // "rtpmap:111 OPUS/48000/2" is kept as "opus/48000/2"; hasOpus relies on the lower
            // case.
            media.codecs.append(attribute.section(u' ', 1).toLower());
        } else if (attribute.startsWith(u"extmap:"_qs)
                   && attribute.section(u' ', 1, 1) == u"urn:ietf:params:rtp-hdrext:ssrc-audio-level"_qs) {
            // extmap:<id>[/<direction>] <uri> [<attributes>]
            media.audioLevelId = attribute.mid(7).section(u' ', 0, 0).section(u'/', 0, 0).toInt();
        } else if (attribute.startsWith(u"msid:"_qs)) {
            // The first field names the stream, the second the track. This form wins over the ssrc
            // one below, whichever comes first.
            media.trackId = attribute.mid(5).section(u' ', 1, 1);
        } else if (attribute.startsWith(u"ssrc:"_qs) && media.trackId.isEmpty()) {
            // In "ssrc:1234 msid:stream track" the six characters of " msid:" are skipped, and the
            // second field after them is the track.
            const qsizetype at = attribute.indexOf(u" msid:"_qs);
            if (at >= 0)
                media.trackId = attribute.mid(at + 6).section(u' ', 1, 1);
        }
    }
    return sections;
}

namespace {

/// The format that webrtcbin is given in place of a data section's own, so that it refuses it.
constexpr QStringView declinedFormat = u"declined";

bool isDirection(QStringView attribute)
{
    return attribute == u"a=sendrecv" || attribute == u"a=sendonly" || attribute == u"a=recvonly"
        || attribute == u"a=inactive";
}

/// A description cut into its session part and its media sections (each a list of lines, the
/// first the m= line), and joined back as it was.
struct SdpSections {
    explicit SdpSections(const QString &sdp)
        : lineBreak(sdp.contains(u"\r\n"_qs) ? u"\r\n"_qs : u"\n"_qs)
    {
        // Splitting removes the break and the "m=" before each section; the "m=" is put back
        // below, the break by joined(). A line break at the end of the text leaves an empty last
        // line, which the methods that add lines must keep last.
        const QStringList parts = sdp.split(lineBreak + u"m="_qs);
        session = parts.first().split(lineBreak);
        for (qsizetype i = 1; i < parts.size(); ++i)
            media.append((u"m="_qs + parts[i]).split(lineBreak));
    }

    static QString midOf(const QStringList &lines)
    {
        for (const QString &line : lines) {
            if (line.startsWith(u"a=mid:"_qs))
                return line.mid(6);
        }
        return {};
    }

    QString joined() const
    {
        QStringList parts{session.join(lineBreak)};
        for (const QStringList &lines : media)
            parts.append(lines.join(lineBreak));
        return parts.join(lineBreak);
    }

    QString lineBreak;
    QStringList session;
    QList<QStringList> media;
};

} // namespace

QString SdpMedia::withDirections(const QString &sdp, const QHash<QString, QString> &directionOfMid)
{
    if (directionOfMid.isEmpty())
        return sdp;
    SdpSections sections(sdp);
    for (QStringList &lines : sections.media) {
        const QString mid = SdpSections::midOf(lines);
        const auto wanted = directionOfMid.constFind(mid);
        // A section without a mid is left alone, even if the table had an empty key.
        if (mid.isEmpty() || wanted == directionOfMid.cend())
            continue;
        // The table holds bare directions: "recvonly" becomes the line "a=recvonly".
        const QString attribute = u"a="_qs + *wanted;
        const auto at = std::find_if(lines.begin(), lines.end(), [](const QString &line) { return isDirection(line); });
        if (at != lines.end()) {
            *at = attribute;
        } else {
            // After the m= line's own fields and before a trailing empty line.
            lines.insert(lines.last().isEmpty() ? lines.size() - 1 : lines.size(), attribute);
        }
    }
    return sections.joined();
}

QString SdpMedia::withDataDeclined(const QString &offer, const QSet<QString> &mids)
{
    if (mids.isEmpty())
        return offer;
    SdpSections sections(offer);
    for (QString &line : sections.session) {
        if (!line.startsWith(u"a=group:BUNDLE"_qs))
            continue;
        QStringList group = line.split(u' ', Qt::SkipEmptyParts);
        // With mid 1 declined, "a=group:BUNDLE 0 1 2" becomes "a=group:BUNDLE 0 2". The search
        // starts after the first field, which is the attribute itself and not a mid.
        group.erase(
            std::remove_if(group.begin() + 1, group.end(), [&mids](const QString &mid) { return mids.contains(mid); }),
            group.end());
        line = group.join(u' ');
    }
    for (QStringList &lines : sections.media) {
        if (!mids.contains(SdpSections::midOf(lines)))
            continue;
        // m=<kind> <port> <proto> <format> …
        QStringList fields = lines.first().split(u' ', Qt::SkipEmptyParts);
        // Kind, port and protocol stay, and one format replaces all that followed: "m=application
        // 9 UDP/DTLS/SCTP webrtc-datachannel" ends in "declined" instead. The section keeps its
        // place and mid, so the order of sections is unchanged.
        fields = fields.mid(0, 3);
        fields.append(declinedFormat.toString());
        lines.first() = fields.join(u' ');
    }
    return sections.joined();
}

QString SdpMedia::withSectionsRefused(const QString &answer, const QHash<QString, QString> &offeredLineOfMid)
{
    if (offeredLineOfMid.isEmpty())
        return answer;
    SdpSections sections(answer);
    // A refused section still names the transport (ICE credentials, DTLS role and fingerprint)
    // of the answer's bundle: webrtcbin refuses a description where one lacks them or differs.
    QStringList transport;
    for (const QStringList &lines : std::as_const(sections.media)) {
        // The model is the first section that is not to be refused; the loop ends after it. If
        // there is none, the refused sections get no transport lines.
        if (offeredLineOfMid.contains(SdpSections::midOf(lines)))
            continue;
        for (const QString &line : lines) {
            if (line.startsWith(u"a=ice-ufrag:"_qs) || line.startsWith(u"a=ice-pwd:"_qs)
                || line.startsWith(u"a=fingerprint:"_qs) || line.startsWith(u"a=setup:"_qs)) {
                transport.append(line);
            }
        }
        break;
    }
    for (QStringList &lines : sections.media) {
        const QString mid = SdpSections::midOf(lines);
        const auto offered = offeredLineOfMid.constFind(mid);
        if (offered == offeredLineOfMid.cend())
            continue;
        // The m= line is built from the offered one, so it names the offered format again, with
        // port 0 for the refusal: "m=application 9 UDP/DTLS/SCTP webrtc-datachannel" becomes
        // "m=application 0 UDP/DTLS/SCTP webrtc-datachannel".
        QStringList fields = offered->split(u' ', Qt::SkipEmptyParts);
        if (fields.size() < 2)
            continue;
        fields[1] = u"0"_qs;
        // Must be read before the lines are replaced: that empty line stands for the description's
        // final line break.
        const bool lastEmpty = lines.last().isEmpty();
        lines = QStringList{fields.join(u' '), u"c=IN IP4 0.0.0.0"_qs};
        lines += transport;
        lines.append(u"a=mid:"_qs + mid);
        if (lastEmpty)
            lines.append(QString());
    }
    return sections.joined();
}

QHash<QString, QString> SdpMedia::mediaLines(const QString &sdp, const QSet<QString> &mids)
{
    QHash<QString, QString> lines;
    for (const QStringList &section : SdpSections(sdp).media) {
        const QString mid = SdpSections::midOf(section);
        // Mids without a section get no entry in the result.
        if (mids.contains(mid))
            lines.insert(mid, section.first());
    }
    return lines;
}

bool SdpMedia::hasOpus() const
{
    // Matches "opus/48000" and "opus/48000/2" but not "opus/480000", which a plain prefix test
    // would let through.
    return std::any_of(codecs.begin(), codecs.end(), [](const QString &codec) {
        return codec == u"opus/48000"_qs || codec.startsWith(u"opus/48000/"_qs);
    });
}

} // namespace ostrane
