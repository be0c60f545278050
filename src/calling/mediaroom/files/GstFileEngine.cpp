#include "calling/mediaroom/files/GstFileEngine.h"

#include "calling/mediaroom/elements/GstSupport.h"
#include "calling/mediaroom/files/GstAudioFilePlayer.h"
#include "calling/mediaroom/files/GstWaveformPeaks.h"

namespace ostrane {

AudioFileEngine &GstFileEngine::shared()
{
    static GstFileEngine engine;
    // On the main thread, before a waveform is read on a pooled one.
    gst::ensureInitialised();
    return engine;
}

AudioFilePlayer *GstFileEngine::makePlayer(const QString &path, QObject *parent)
{
    return new GstAudioFilePlayer(path, parent);
}

WaveformReading GstFileEngine::readPeaks(const QString &path, int bins, const std::function<bool()> &cancelled)
{
    return waveformPeaks(path, bins, cancelled);
}

} // namespace ostrane
