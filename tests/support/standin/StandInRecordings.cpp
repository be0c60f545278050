/*
 * Makes up audio for recorded calls and voicemail messages, so that their links lead to something
 * playable. A POST returns a link built from the base address, and a GET of that link finds the
 * call or message in the account and renders its transcript as pulsing tones in a WAV. Rendering
 * goes from speech lines to word times, then to a loudness for each frame, then to samples. The
 * result is cached by id, so later changes to a transcript do not alter audio already made.
 */
#include "support/standin/StandInRecordings.h"

#include "support/audio/WavRecording.h"
#include "support/standin/StandInAccount.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace ostrane::test {

namespace {

// At this rate one millisecond is 8 frames. Loudness and samples both use it, so that words fall
// where the transcript puts them.
constexpr int kRecordingRate = 8000;
constexpr int kRecordingChannels = 2;
const QString kAudioFolder = QStringLiteral("/recordings/");
const QString kMessageFolder = QStringLiteral("/voicemail/");
const QString kAudioSuffix = QStringLiteral(".wav");
/// Where a message's words lie: after a short pause, up to a moment before its end.
constexpr qint64 kMessagePauseMs = 400;

/// One spoken word, in milliseconds from the start of the recording.
struct SpokenWord {
    qint64 fromMs = 0;
    qint64 toMs = 0;
};

/// The words of a line: its word timings, or its text spread evenly over its time.
QList<SpokenWord> spokenWordsOf(const QJsonObject &line)
{
    QList<SpokenWord> words;
    // Each entry is a pair of start and end in milliseconds. When there are such pairs, the line's
    // text and its own times are not used.
    for (const auto &word : line.value(u"words").toArray())
        words.append({word.toArray().at(0).toInteger(), word.toArray().at(1).toInteger()});
    if (!words.isEmpty())
        return words;
    const qint64 start = line.value(u"start_ms").toInteger();
    const qint64 end = line.value(u"end_ms").toInteger();
    const qsizetype count = line.value(u"text").toString().split(u' ', Qt::SkipEmptyParts).size();
    // Four words from 400 to 2600 ms get slots of 550 ms. Each sounds for four fifths of its slot,
    // so the second lasts from 950 to 1390 ms and a short gap sets it apart from the third. A line
    // without text has no words and avoids the division by zero.
    const qint64 slot = count > 0 ? (end - start) / count : 0;
    for (qsizetype i = 0; i < count; ++i)
        words.append({start + i * slot, start + i * slot + slot * 4 / 5});
    return words;
}

/// How loud each channel speaks at each frame (frame-major, 0 to 1): a rise and fall over
/// every word of the speech lines.
std::vector<float> loudnessOf(const QJsonArray &segments, qint64 frames, int channels)
{
    // The channels of a frame lie next to each other: with two channels, frame 10 of channel 1 is
    // at index 21.
    std::vector<float> loudness(size_t(frames * channels), 0.0f);
    for (const auto &value : segments) {
        const QJsonObject line = value.toObject();
        // A missing channel becomes -1 and the line is skipped, as is one whose channel the
        // recording does not have; either would write to a wrong place.
        const int channel = line.value(u"channel").toInt(-1);
        if (line.value(u"kind").toString() != u"speech" || channel < 0 || channel >= channels)
            continue;
        for (const SpokenWord &word : spokenWordsOf(line)) {
            // Word times are cut to the recording, so a word that runs past the end cannot write
            // outside the vector.
            const qint64 first = std::max<qint64>(0, word.fromMs * kRecordingRate / 1000);
            const qint64 last = std::min(frames, word.toMs * kRecordingRate / 1000);
            // A half sine over the word: from 400 to 800 ms it covers frames 3200 to 6400 and
            // peaks at 4800. It starts at zero, so there is no click. An empty or reversed range
            // never enters the loop, which also keeps the division away from zero. Where words
            // overlap, the later one wins.
            for (qint64 f = first; f < last; ++f)
                loudness[size_t(f * channels + channel)] =
                    float(std::sin(std::numbers::pi * double(f - first) / double(last - first)));
        }
    }
    return loudness;
}

/// A WAV of the speech lines, one channel per speaker: a higher voice on channel 0, a lower one
/// on channel 1, each a few harmonics pulsing at a syllable's pace.
QByteArray speechAudioOf(const QJsonArray &segments, double seconds, int channels)
{
    // The loudness must cover every frame that the sampler is asked for, as it reads without a
    // range check. Both therefore use the same length and rate.
    const std::vector<float> loudness = loudnessOf(segments, qint64(seconds * kRecordingRate), channels);
    const auto sample = [&loudness, channels](qint64 frame, int channel) {
        const double t = double(frame) / kRecordingRate;
        const double pitch = channel == 0 ? 210.0 : 125.0;
        double voice = 0;
        // The harmonics weaken as 1, 1/2, 1/3 and 1/4, so their sum stays below 2.09. With the
        // factor 0.35 the peak is about 0.73, which leaves room below full scale.
        for (int harmonic = 1; harmonic <= 4; ++harmonic)
            voice += std::sin(2 * std::numbers::pi * pitch * harmonic * t) / harmonic;
        // Swings between 0.55 and 1 five times a second, so a word pulses without falling silent.
        const double syllables = 0.55 + 0.45 * std::abs(std::sin(std::numbers::pi * 5 * t));
        return 0.35 * syllables * double(loudness[size_t(frame * channels + channel)]) * voice;
    };
    return wavRecording(channels, seconds, sample, kRecordingRate);
}

/// The name in an audio link ("/recordings/c-1001.wav" in "/recordings/"), or none.
std::optional<QString> audioNameIn(const QString &path, const QString &folder)
{
    // The folder ends in a slash and the suffix holds none, so the two cannot overlap and the
    // cutting below always has enough characters.
    if (!path.startsWith(folder) || !path.endsWith(kAudioSuffix))
        return std::nullopt;
    return QUrl::fromPercentEncoding(path.mid(folder.size()).chopped(kAudioSuffix.size()).toUtf8());
}

/// A link to the stand-in's own audio of that name.
StubResponse audioLinkTo(QUrl base, const QString &folder, const QString &name)
{
    // The base is a copy, so setting its path leaves the member alone. Folder and suffix have to
    // be those that audioNameIn() looks for, or the link would not be recognised when it is
    // fetched.
    base.setPath(folder + QString::fromLatin1(QUrl::toPercentEncoding(name)) + kAudioSuffix);
    return StubResponse::data(QJsonObject{{QStringLiteral("url"), base.toString(QUrl::FullyEncoded)}});
}

StubResponse wavResponse(const QByteArray &bytes, const QString &missing)
{
    // Empty bytes stand for "not found". Silence is not mistaken for that, since at least one
    // second is rendered even when nobody speaks.
    if (bytes.isEmpty())
        return StandInAccount::failure(404, missing);
    StubResponse response;
    response.body = bytes;
    return response.withHeader("Content-Type", "audio/wav");
}

QString transcriptPathOf(const QString &callId)
{
    return QStringLiteral("call-history/%1/transcript").arg(callId);
}

} // namespace

StandInRecordings::StandInRecordings(const StandInAccount &account, const QUrl &base)
    : m_account(account)
    , m_base(base)
{
}

std::optional<StubResponse> StandInRecordings::answer(const RecordedRequest &request)
{
    // Audio paths begin with a slash and the API paths below do not, so the two kinds cannot be
    // confused.
    if (request.method == "GET") {
        if (const auto callId = audioNameIn(request.path, kAudioFolder))
            return wavResponse(audioOf(*callId), QStringLiteral("No such recording."));
        if (const auto messageId = audioNameIn(request.path, kMessageFolder))
            return wavResponse(messageAudioOf(*messageId), QStringLiteral("No such message."));
    }
    const QStringList parts = request.path.split(u'/');
    // "tenants/<tenant>/voicemail-boxes/<box>/messages/<message>/link"
    if (request.method == "POST" && parts.size() == 7 && parts.at(0) == u"tenants" && parts.at(2) == u"voicemail-boxes"
        && parts.at(4) == u"messages" && parts.at(6) == u"link" && m_account.signedIn(request)) {
        // Ids are decoded after the path has been split, so an encoded slash stays inside its id.
        const QString boxId = QUrl::fromPercentEncoding(parts.at(3).toUtf8());
        const QString messageId = QUrl::fromPercentEncoding(parts.at(5).toUtf8());
        // The message must belong to the box named in the path. A wrong tenant or box gets the
        // same 404 as an unknown message.
        if (parts.at(1) != m_account.tenantId() || messageOf(messageId).value(u"voicemail_box_id").toString() != boxId)
            return StandInAccount::failure(404, QStringLiteral("No such message."));
        return audioLinkTo(m_base, kMessageFolder, messageId);
    }
    // Requests that are not signed in get no answer here and are left to another handler.
    if (parts.size() != 3 || parts.first() != u"call-history" || !m_account.signedIn(request))
        return std::nullopt;
    const QString callId = QUrl::fromPercentEncoding(parts.at(1).toUtf8());
    if (request.method == "POST" && parts.last() == u"recording-link")
        return link(callId);
    // A call of the history without a transcript has none: null, not an error.
    if (request.method == "GET" && parts.last() == u"transcript"
        && m_account.resource(transcriptPathOf(callId)).isUndefined() && !callOf(callId).isEmpty())
        return StubResponse::data(QJsonValue::Null);
    // A transcript that exists is not answered here, nor is one for a call the history does not
    // know.
    return std::nullopt;
}

QByteArray StandInRecordings::audioOf(const QString &callId)
{
    const QJsonObject call = callOf(callId);
    // Checked on every request, before the cache, so a call whose flag is removed stops offering
    // audio. An unknown call is an empty object and fails here as well.
    if (!call.value(u"has_recording").toBool())
        return {};
    if (!m_audio.contains(callId)) {
        const QJsonArray segments =
            m_account.resource(transcriptPathOf(callId)).toObject().value(u"segments").toArray();
        const QJsonArray recordings = call.value(u"recordings").toArray();
        // The length of the first recording comes before the talk time. The minimum of one second
        // below covers calls where neither is given.
        const double seconds = recordings.isEmpty() ? call.value(u"talk_seconds").toDouble()
                                                    : recordings.first().toObject().value(u"seconds").toDouble();
        m_audio.insert(callId, speechAudioOf(segments, std::max(seconds, 1.0), kRecordingChannels));
    }
    return m_audio.value(callId);
}

QByteArray StandInRecordings::messageAudioOf(const QString &messageId)
{
    const QJsonObject message = messageOf(messageId);
    // An empty object is how messageOf() reports that there is no such message.
    if (message.isEmpty())
        return {};
    if (!m_messageAudio.contains(messageId)) {
        // The caller speaks the message's transcript, evenly, between two short pauses.
        const double seconds = std::max(message.value(u"duration_seconds").toDouble(), 1.0);
        // The message becomes a single speech line without word times, so its text is spread
        // evenly. For the shortest length of one second the line runs from 400 to 600 ms; the
        // minimum above is what keeps its end after its start. "Hello" is spoken when the
        // transcript is not a string.
        const QJsonObject line{
            {QStringLiteral("kind"), QStringLiteral("speech")},
            {QStringLiteral("channel"), 0},
            {QStringLiteral("start_ms"), kMessagePauseMs},
            {QStringLiteral("end_ms"), qint64(seconds * 1000) - kMessagePauseMs},
            {QStringLiteral("text"), message.value(u"transcript").toString(QStringLiteral("Hello"))}};
        m_messageAudio.insert(messageId, speechAudioOf(QJsonArray{line}, seconds, 1));
    }
    return m_messageAudio.value(messageId);
}

QJsonObject StandInRecordings::callOf(const QString &callId) const
{
    // The history keeps its calls in a "data" array inside an object, whereas messageOf() reads a
    // plain array. Both search in order and return the first match.
    for (const auto &call : m_account.resource(QStringLiteral("call-history")).toObject().value(u"data").toArray())
        if (call.toObject().value(u"id").toString() == callId)
            return call.toObject();
    return {};
}

QJsonObject StandInRecordings::messageOf(const QString &messageId) const
{
    const QString path = u"tenants/"_qs + m_account.tenantId() + u"/voicemail-messages"_qs;
    for (const auto &message : m_account.resource(path).toArray())
        if (message.toObject().value(u"id").toString() == messageId)
            return message.toObject();
    return {};
}

StubResponse StandInRecordings::link(const QString &callId) const
{
    // An unknown call yields an empty object, whose missing flag reads as false, so it gets the
    // same 404 as a call that was not recorded.
    if (!callOf(callId).value(u"has_recording").toBool())
        return StandInAccount::failure(404, QStringLiteral("This call has no recording."));
    return audioLinkTo(m_base, kAudioFolder, callId);
}

} // namespace ostrane::test
