// Writes the application's own sounds, synthesised with the tones of the ringer: the twelve
// ringtones as <folder>/Ringtones/<id>.wav and the alert as <folder>/alert.wav (16-bit mono
// PCM). Run at build time; the files go into the calling library's resources.
//     ostrane_make_sounds <folder>

#include "calling/audio/ToneSynth.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdio>

using ostrane::Tone;

namespace {

// Used both to render the samples and to fill the WAV header; if the two differed, pitch and
// duration would be wrong on playback.
constexpr int sampleRate = 16000;
constexpr double level = 0.6;

// A pause is a Tone with no frequencies, so it sits in a pattern like any other entry.
Tone rest(double seconds)
{
    return {{}, seconds};
}

// Joins the pattern end to end; a count of zero or less gives an empty list.
QList<Tone> repeated(const QList<Tone> &pattern, int times)
{
    QList<Tone> all;
    for (int i = 0; i < times; ++i)
        all += pattern;
    return all;
}

// Gives every frequency a Tone of its own, one after another, each lasting the same number of
// seconds. Several frequencies within one Tone are written out directly in the table instead.
QList<Tone> notes(const QList<double> &frequencies, double each)
{
    QList<Tone> all;
    for (const double frequency : frequencies)
        all.append({{frequency}, each});
    return all;
}

struct Sound {
    // Relative to the output folder, and read as Latin-1 when the file name is built.
    const char *path;
    QList<Tone> tones;
};

// Durations are in seconds and the closing rests are part of the file. The rotary entry, for
// instance, is 12 pairs of 0.07 s plus 0.4 s, or 1.24 s; twice that plus 1.2 s makes 3.68 s.
QList<Sound> sounds()
{
    return {
        {"Ringtones/front-desk.wav", {{{440, 480}, 0.4}, rest(0.2), {{440, 480}, 0.4}, rest(2.0)}},
        {"Ringtones/landline.wav", {{{440, 480}, 1.2}, rest(1.8)}},
        {"Ringtones/retro-digital.wav", repeated({{{1000, 1200}, 0.05}, rest(0.05)}, 10) + QList<Tone>{rest(1.5)}},
        {"Ringtones/rotary.wav",
         repeated(repeated({{{900, 1350}, 0.05}, rest(0.02)}, 12) + QList<Tone>{rest(0.4)}, 2)
             + QList<Tone>{rest(1.2)}},
        {"Ringtones/crystal.wav", notes({1047, 1319, 1568}, 0.25) + QList<Tone>{{{2093}, 0.5}, rest(1.5)}},
        {"Ringtones/halo.wav", {{{880, 1109, 1319}, 0.8}, rest(0.2), {{988, 1245, 1480}, 0.8}, rest(1.5)}},
        {"Ringtones/bellhop.wav", {{{1568, 3136}, 0.3}, rest(0.1), {{1568, 3136}, 0.3}, rest(1.8)}},
        {"Ringtones/breeze.wav", notes({1568, 1319, 1047, 880}, 0.2) + QList<Tone>{rest(1.6)}},
        {"Ringtones/pocket.wav",
         repeated(notes({523, 659, 784, 659, 523}, 0.15) + QList<Tone>{rest(0.2)}, 2) + QList<Tone>{rest(1.2)}},
        {"Ringtones/aero.wav", notes({523, 659, 784, 1047, 1319}, 0.12) + QList<Tone>{rest(1.5)}},
        {"Ringtones/neon.wav", repeated({{{880}, 0.1}, rest(0.05)}, 4) + QList<Tone>{{{1175}, 0.3}, rest(1.5)}},
        {"Ringtones/southwinds.wav", notes({392, 494, 587, 784}, 0.25) + QList<Tone>{{{740}, 0.5}, rest(1.4)}},
        {"alert.wav", {{{880}, 0.08}, rest(0.04), {{1320}, 0.12}}},
    };
}

QByteArray wav(const QList<float> &samples)
{
    // Can stay uninitialised because the loop writes both bytes of every sample.
    QByteArray pcm(samples.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < samples.size(); ++i) {
        // Clamping keeps the product within qint16: 1.0 becomes 32767 and -1.0 becomes -32767,
        // where a louder sample would otherwise not fit.
        const auto value = qint16(std::lround(std::clamp(samples.at(i), -1.0f, 1.0f) * 32767.0f));
        qToLittleEndian<qint16>(value, pcm.data() + i * 2);
    }
    QByteArray header(44, '\0');
    char *h = header.data();
    auto put32 = [](char *at, quint32 value) { qToLittleEndian<quint32>(value, at); };
    auto put16 = [](char *at, quint16 value) { qToLittleEndian<quint16>(value, at); };
    std::copy_n("RIFF", 4, h);
    // The RIFF size leaves out its own first 8 bytes, hence 44 - 8 = 36 plus the data. One second
    // of sound has 32000 data bytes, so this field holds 32036.
    put32(h + 4, quint32(36 + pcm.size()));
    std::copy_n("WAVEfmt ", 8, h + 8);
    // Length of the format fields that follow, from offset 20 up to the "data" tag at 36.
    put32(h + 16, 16);
    put16(h + 20, 1); // PCM
    put16(h + 22, 1); // mono
    put32(h + 24, sampleRate);
    put32(h + 28, sampleRate * 2); // bytes a second
    put16(h + 32, 2); // bytes a frame
    put16(h + 34, 16); // bits a sample
    std::copy_n("data", 4, h + 36);
    put32(h + 40, quint32(pcm.size()));
    return header + pcm;
}

} // namespace

// Exits with 2 for wrong usage and 1 at the first file that cannot be written, leaving those
// already finished in place.
int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    for (const Sound &sound : sounds()) {
        const QString path = folder.filePath(QString::fromLatin1(sound.path));
        // Creates the Ringtones subfolder when needed, since opening a file does not create its
        // directory. The result is not checked here; a missing folder shows up as a failed open.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)
            || file.write(wav(ostrane::ToneSynth::render(sound.tones, sampleRate, 1, level))) < 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
