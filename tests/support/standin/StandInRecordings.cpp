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

constexpr int kRecordingRate = 8000;
constexpr int kRecordingChannels = 2;
const QString kAudioFolder = QStringLiteral("/recordings/");
const QString kAudioSuffix = QStringLiteral(".wav");

/// One spoken word, in milliseconds from the start of the recording.
struct SpokenWord {
    qint64 fromMs = 0;
    qint64 toMs = 0;
};

/// The words of a line: its word timings, or its text spread evenly over its time.
QList<SpokenWord> spokenWordsOf(const QJsonObject &line)
{
    QList<SpokenWord> words;
    for (const auto &word : line.value(u"words").toArray())
        words.append({word.toArray().at(0).toInteger(), word.toArray().at(1).toInteger()});
    if (!words.isEmpty())
        return words;
    const qint64 start = line.value(u"start_ms").toInteger();
    const qint64 end = line.value(u"end_ms").toInteger();
    const qsizetype count = line.value(u"text").toString().split(u' ', Qt::SkipEmptyParts).size();
    const qint64 slot = count > 0 ? (end - start) / count : 0;
    for (qsizetype i = 0; i < count; ++i)
        words.append({start + i * slot, start + i * slot + slot * 4 / 5});
    return words;
}

/// How loud each channel speaks at each frame (frame-major, 0 to 1): a rise and fall over
/// every word of the speech lines.
std::vector<float> loudnessOf(const QJsonArray &segments, qint64 frames)
{
    std::vector<float> loudness(size_t(frames * kRecordingChannels), 0.0f);
    for (const auto &value : segments) {
        const QJsonObject line = value.toObject();
        const int channel = line.value(u"channel").toInt(-1);
        if (line.value(u"kind").toString() != u"speech" || channel < 0 || channel >= kRecordingChannels)
            continue;
        for (const SpokenWord &word : spokenWordsOf(line)) {
            const qint64 first = std::max<qint64>(0, word.fromMs * kRecordingRate / 1000);
            const qint64 last = std::min(frames, word.toMs * kRecordingRate / 1000);
            for (qint64 f = first; f < last; ++f)
                loudness[size_t(f * kRecordingChannels + channel)] =
                    float(std::sin(std::numbers::pi * double(f - first) / double(last - first)));
        }
    }
    return loudness;
}

/// A stereo WAV of the transcript: a higher voice on channel 0, a lower one on channel 1, each
/// a few harmonics pulsing at a syllable's pace.
QByteArray recordingAudioOf(const QJsonArray &segments, double seconds)
{
    const std::vector<float> loudness = loudnessOf(segments, qint64(seconds * kRecordingRate));
    const auto sample = [&loudness](qint64 frame, int channel) {
        const double t = double(frame) / kRecordingRate;
        const double pitch = channel == 0 ? 210.0 : 125.0;
        double voice = 0;
        for (int harmonic = 1; harmonic <= 4; ++harmonic)
            voice += std::sin(2 * std::numbers::pi * pitch * harmonic * t) / harmonic;
        const double syllables = 0.55 + 0.45 * std::abs(std::sin(std::numbers::pi * 5 * t));
        return 0.35 * syllables * double(loudness[size_t(frame * kRecordingChannels + channel)]) * voice;
    };
    return wavRecording(kRecordingChannels, seconds, sample, kRecordingRate);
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
    if (request.method == "GET" && request.path.startsWith(kAudioFolder) && request.path.endsWith(kAudioSuffix)) {
        const QString name = request.path.mid(kAudioFolder.size()).chopped(kAudioSuffix.size());
        return audio(QUrl::fromPercentEncoding(name.toUtf8()));
    }
    const QStringList parts = request.path.split(u'/');
    if (parts.size() != 3 || parts.first() != u"call-history" || !m_account.signedIn(request))
        return std::nullopt;
    const QString callId = QUrl::fromPercentEncoding(parts.at(1).toUtf8());
    if (request.method == "POST" && parts.last() == u"recording-link")
        return link(callId);
    // A call of the history without a transcript has none: null, not an error.
    if (request.method == "GET" && parts.last() == u"transcript"
        && m_account.resource(transcriptPathOf(callId)).isUndefined() && !callOf(callId).isEmpty())
        return StubResponse::data(QJsonValue::Null);
    return std::nullopt;
}

QByteArray StandInRecordings::audioOf(const QString &callId)
{
    const QJsonObject call = callOf(callId);
    if (!call.value(u"has_recording").toBool())
        return {};
    if (!m_audio.contains(callId)) {
        const QJsonArray segments =
            m_account.resource(transcriptPathOf(callId)).toObject().value(u"segments").toArray();
        const QJsonArray recordings = call.value(u"recordings").toArray();
        const double seconds = recordings.isEmpty() ? call.value(u"talk_seconds").toDouble()
                                                    : recordings.first().toObject().value(u"seconds").toDouble();
        m_audio.insert(callId, recordingAudioOf(segments, std::max(seconds, 1.0)));
    }
    return m_audio.value(callId);
}

QJsonObject StandInRecordings::callOf(const QString &callId) const
{
    for (const auto &call : m_account.resource(QStringLiteral("call-history")).toObject().value(u"data").toArray())
        if (call.toObject().value(u"id").toString() == callId)
            return call.toObject();
    return {};
}

StubResponse StandInRecordings::link(const QString &callId) const
{
    if (!callOf(callId).value(u"has_recording").toBool())
        return StandInAccount::failure(404, QStringLiteral("This call has no recording."));
    QUrl url = m_base;
    url.setPath(kAudioFolder + QString::fromLatin1(QUrl::toPercentEncoding(callId)) + kAudioSuffix);
    return StubResponse::data(QJsonObject{{QStringLiteral("url"), url.toString(QUrl::FullyEncoded)}});
}

StubResponse StandInRecordings::audio(const QString &callId)
{
    const QByteArray bytes = audioOf(callId);
    if (bytes.isEmpty())
        return StandInAccount::failure(404, QStringLiteral("No such recording."));
    StubResponse response;
    response.body = bytes;
    return response.withHeader("Content-Type", "audio/wav");
}

} // namespace ostrane::test
