/*
 * Names a recording's type from its leading bytes and turns to the Content-Type only when no
 * signature matches. Both ways give names from the same set. The extension checks also know "oga",
 * which is never given as a type.
 */
#include "playback/fetch/AudioFileType.h"

#include <QHash>
#include <QStringList>

namespace ostrane {

namespace {

std::optional<QString> typeOfBytes(const QByteArray &bytes)
{
    // The length is tested first, so a short or empty download fails the match instead of being
    // sliced past its end.
    const auto at = [&bytes](qsizetype offset, QByteArrayView magic) {
        return bytes.size() >= offset + magic.size() && QByteArrayView(bytes).sliced(offset, magic.size()) == magic;
    };
    // RIFF is a general container: the form name at byte 8 tells a WAV from an AVI.
    if (at(0, "RIFF") && at(8, "WAVE"))
        return QStringLiteral("wav");
    // An opening Ogg page has a 27-byte header and one length byte, so its packet starts at byte
    // 28.
    if (at(0, "OggS"))
        return at(28, "OpusHead") ? QStringLiteral("opus") : QStringLiteral("ogg");
    if (at(0, "fLaC"))
        return QStringLiteral("flac");
    if (at(4, "ftyp"))
        return QStringLiteral("m4a");
    if (at(0, "\x1a\x45\xdf\xa3"))
        return QStringLiteral("webm");
    if (at(0, "ID3"))
        return QStringLiteral("mp3");
    // For example, 0xff 0xfb leaves 0xfb & 0x06 = 2, an MP3, while 0xff 0xf1 leaves 0, AAC.
    if (bytes.size() >= 2 && quint8(bytes.at(0)) == 0xff && (quint8(bytes.at(1)) & 0xe0) == 0xe0) {
        // A frame's sync word: layer bits 00 are AAC's ADTS, any other MPEG audio is an MP3.
        return (quint8(bytes.at(1)) & 0x06) == 0 ? QStringLiteral("aac") : QStringLiteral("mp3");
    }
    return std::nullopt;
}

std::optional<QString> typeOfContent(const QByteArray &contentType)
{
    static const QHash<QByteArray, QString> types{
        {"audio/wav", u"wav"_qs},      {"audio/x-wav", u"wav"_qs}, {"audio/wave", u"wav"_qs},
        {"audio/vnd.wave", u"wav"_qs}, {"audio/mpeg", u"mp3"_qs},  {"audio/mp3", u"mp3"_qs},
        {"audio/ogg", u"ogg"_qs},      {"audio/opus", u"opus"_qs}, {"audio/flac", u"flac"_qs},
        {"audio/x-flac", u"flac"_qs},  {"audio/mp4", u"m4a"_qs},   {"audio/x-m4a", u"m4a"_qs},
        {"audio/aac", u"aac"_qs},      {"audio/webm", u"webm"_qs},
    };
    // Parameters and case are dropped: "Audio/Ogg; codecs=opus" is looked up as "audio/ogg" and
    // gives "ogg".
    const QByteArray essence = contentType.split(';').constFirst().trimmed().toLower();
    const auto found = types.constFind(essence);
    if (found == types.constEnd())
        return std::nullopt;
    return *found;
}

const QStringList &oggExtensions()
{
    static const QStringList extensions{u"ogg"_qs, u"oga"_qs, u"opus"_qs};
    return extensions;
}

} // namespace

std::optional<QString> AudioFileType::of(const QByteArray &bytes, const QByteArray &contentType)
{
    if (std::optional<QString> type = typeOfBytes(bytes))
        return type;
    return typeOfContent(contentType);
}

bool AudioFileType::isAudioExtension(const QString &extension)
{
    static const QStringList extensions{u"wav"_qs,  u"mp3"_qs, u"ogg"_qs, u"oga"_qs, u"opus"_qs,
                                        u"flac"_qs, u"m4a"_qs, u"aac"_qs, u"webm"_qs};
    return extensions.contains(extension.toLower());
}

bool AudioFileType::fits(const QString &extension, const QString &type)
{
    const QString lower = extension.toLower();
    // Only the extension is lowered; the type must already be lower case, as of() returns it.
    // "OGA" fits "opus".
    return lower == type || (oggExtensions().contains(lower) && oggExtensions().contains(type));
}

} // namespace ostrane
