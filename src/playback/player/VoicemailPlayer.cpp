#include "playback/player/VoicemailPlayer.h"

#include "calling/words/CallBarWords.h"
#include "foundation/api/APIClient.h"
#include "foundation/core/Errors.h"
#include "foundation/core/UserText.h"
#include "foundation/session/QuorvelSession.h"
#include "ui/toasts/MacToasts.h"

#include <QAudioBuffer>
#include <QAudioDecoder>
#include <QAudioOutput>
#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QMediaPlayer>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <QCoro/QCoroNetworkReply>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcPlayer, "ostrane.playback.player")

namespace ostrane {

namespace {

/// The loudest sample of a decoded buffer, between 0 and 1.
qreal bufferPeak(const QAudioBuffer &buffer)
{
    const QAudioFormat format = buffer.format();
    qreal peak = 0;
    const qsizetype samples = buffer.sampleCount();
    switch (format.sampleFormat()) {
    case QAudioFormat::Float: {
        const float *data = buffer.constData<float>();
        for (qsizetype i = 0; i < samples; ++i)
            peak = std::max(peak, qreal(std::fabs(data[i])));
        break;
    }
    case QAudioFormat::Int16: {
        const qint16 *data = buffer.constData<qint16>();
        for (qsizetype i = 0; i < samples; ++i)
            peak = std::max(peak, std::fabs(qreal(data[i])) / 32768.0);
        break;
    }
    case QAudioFormat::Int32: {
        const qint32 *data = buffer.constData<qint32>();
        for (qsizetype i = 0; i < samples; ++i)
            peak = std::max(peak, std::fabs(qreal(data[i])) / 2147483648.0);
        break;
    }
    case QAudioFormat::UInt8: {
        const quint8 *data = buffer.constData<quint8>();
        for (qsizetype i = 0; i < samples; ++i)
            peak = std::max(peak, std::fabs(qreal(data[i]) - 128.0) / 128.0);
        break;
    }
    default:
        break;
    }
    return std::min<qreal>(peak, 1.0);
}

} // namespace

VoicemailPlayer::VoicemailPlayer(QObject *parent)
    : QObject(parent)
{
}

VoicemailPlayer::~VoicemailPlayer()
{
    stop();
}

bool VoicemailPlayer::playing() const
{
    return m_player && m_player->playbackState() == QMediaPlayer::PlayingState;
}

qreal VoicemailPlayer::position() const
{
    return m_player ? qreal(m_player->position()) / 1000.0 : 0.0;
}

QString VoicemailPlayer::positionText() const
{
    return CallBarWords::elapsed(position());
}

void VoicemailPlayer::setLoadingID(const QString &key)
{
    if (m_loadingID == key)
        return;
    m_loadingID = key;
    Q_EMIT loadingIDChanged();
}

void VoicemailPlayer::setPlayingID(const QString &key)
{
    if (m_playingID == key)
        return;
    m_playingID = key;
    Q_EMIT playingIDChanged();
}

void VoicemailPlayer::setPeaks(QList<qreal> peaks)
{
    if (m_peaks == peaks)
        return;
    m_peaks = std::move(peaks);
    Q_EMIT peaksChanged();
}

void VoicemailPlayer::setDuration(qreal duration)
{
    if (qFuzzyCompare(m_duration + 1, duration + 1))
        return;
    m_duration = duration;
    Q_EMIT durationChanged();
}

void VoicemailPlayer::playItem(const QString &key, const QString &callID, const QString &boxID,
                               const QString &messageID, QuorvelSession *session, MacToasts *toasts)
{
    MediaSource source = boxID.isEmpty() ? MediaSource::recording(callID) : MediaSource::voicemail(boxID, messageID);
    QCoro::connect(play(key, std::move(source), session, toasts), this, [] {});
}

QCoro::Task<> VoicemailPlayer::play(QString key, MediaSource source, QuorvelSession *session, MacToasts *toasts)
{
    QPointer self(this);
    QPointer guardToasts(toasts);
    if (key == m_playingID && m_player) {
        if (playing())
            m_player->pause();
        else
            m_player->play();
        co_return;
    }
    stop();
    const quint64 generation = m_generation;
    setLoadingID(key);
    try {
        const QUrl link = co_await session->mediaLink(std::move(source), false);
        if (!self || generation != m_generation)
            co_return;
        std::unique_ptr<QNetworkReply> reply(APIClient::sharedURLSession()->get(QNetworkRequest(link)));
        co_await reply.get();
        if (!self || generation != m_generation)
            co_return;
        if (reply->error() != QNetworkReply::NoError)
            throw NetworkError(reply->error(), reply->errorString());
        auto file = std::make_unique<QTemporaryFile>(QDir::tempPath() + u"/ostrane-audio-XXXXXX"_qs);
        if (!file->open() || file->write(reply->readAll()) < 0 || !file->flush())
            throw ValidationError(QStringLiteral("The audio couldn’t be saved for playing."));
        m_file = std::move(file);
    } catch (...) {
        if (!self || generation != m_generation)
            co_return;
        setLoadingID({});
        if (const auto text = userText(std::current_exception()); text && guardToasts)
            guardToasts->show(u"Couldn’t play it. "_qs + *text, true, MacToasts::UndoAction{});
        co_return;
    }

    m_output = new QAudioOutput(this);
    m_player = new QMediaPlayer(this);
    m_player->setAudioOutput(m_output);
    connect(m_player, &QMediaPlayer::playbackStateChanged, this, &VoicemailPlayer::playingChanged);
    connect(m_player, &QMediaPlayer::positionChanged, this, &VoicemailPlayer::positionChanged);
    connect(m_player, &QMediaPlayer::durationChanged, this,
            [this](qint64 milliseconds) { setDuration(qreal(milliseconds) / 1000.0); });
    m_player->setSource(QUrl::fromLocalFile(m_file->fileName()));
    setLoadingID({});
    setPlayingID(key);
    m_player->play();
    readPeaks(m_file->fileName(), generation);
}

void VoicemailPlayer::readPeaks(const QString &path, quint64 generation)
{
    auto *decoder = new QAudioDecoder(this);
    m_decoder = decoder;
    auto levels = std::make_shared<QList<qreal>>();
    connect(decoder, &QAudioDecoder::bufferReady, this,
            [decoder, levels] { levels->append(bufferPeak(decoder->read())); });
    const auto finish = [this, decoder, levels, generation] {
        if (generation == m_generation)
            setPeaks(downsample(*levels, peakCount));
        if (m_decoder == decoder)
            m_decoder = nullptr;
        decoder->deleteLater();
    };
    connect(decoder, &QAudioDecoder::finished, this, finish);
    connect(decoder, qOverload<QAudioDecoder::Error>(&QAudioDecoder::error), this, [finish](QAudioDecoder::Error) {
        qCInfo(lcPlayer) << "the audio's waveform could not be read";
        finish();
    });
    decoder->setSource(QUrl::fromLocalFile(path));
    decoder->start();
}

void VoicemailPlayer::stop()
{
    ++m_generation;
    if (m_decoder) {
        m_decoder->stop();
        m_decoder->deleteLater();
        m_decoder = nullptr;
    }
    if (m_player) {
        m_player->stop();
        m_player->disconnect(this);
        m_player->deleteLater();
        m_player = nullptr;
        m_output->deleteLater();
        m_output = nullptr;
        Q_EMIT playingChanged();
        Q_EMIT positionChanged();
    }
    m_file.reset();
    setLoadingID({});
    setPlayingID({});
    setPeaks({});
    setDuration(0);
}

void VoicemailPlayer::seek(qreal fraction)
{
    if (!m_player)
        return;
    const qint64 length = m_player->duration();
    const qint64 at = std::clamp<qint64>(qint64(std::llround(std::clamp<qreal>(fraction, 0, 1) * qreal(length))), 0,
                                         std::max<qint64>(length, 0));
    m_player->setPosition(at);
    if (!playing())
        m_player->play();
}

QList<qreal> VoicemailPlayer::downsample(const QList<qreal> &levels, int count)
{
    if (levels.isEmpty() || count <= 0)
        return {};
    QList<qreal> peaks(count, 0.0);
    for (qsizetype i = 0; i < levels.size(); ++i) {
        const qsizetype bar = std::min<qsizetype>(count - 1, i * count / levels.size());
        peaks[bar] = std::max(peaks[bar], levels[i]);
    }
    // Fewer levels than bars leave gaps: each empty bar takes the level before it.
    for (int i = 1; i < count; ++i)
        if (levels.size() < count && peaks[i] == 0)
            peaks[i] = peaks[i - 1];
    const qreal loudest = *std::max_element(peaks.cbegin(), peaks.cend());
    if (loudest > 0)
        for (qreal &peak : peaks)
            peak /= loudest;
    return peaks;
}

} // namespace ostrane
