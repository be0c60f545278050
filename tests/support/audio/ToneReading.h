#pragma once

#include <QList>

#include <cmath>
#include <optional>

namespace ostrane::test {

/// The tone the sound tests play and record: A above middle C.
inline constexpr int toneHz = 440;

/// What a steady tone in 16-bit samples of one channel sounds like: its pitch, counted from the
/// zero crossings, and its level (RMS, dBFS).
struct ToneReading {
    double hertz = 0;
    double dbfs = -200;
};

inline ToneReading readTone(const QList<qint16> &samples, int rate)
{
    if (samples.size() < 2)
        return {};
    int crossings = 0;
    double power = 0;
    for (qsizetype i = 1; i < samples.size(); ++i) {
        crossings += (samples.at(i - 1) < 0) != (samples.at(i) < 0) ? 1 : 0;
        power += double(samples.at(i)) * samples.at(i);
    }
    const double seconds = double(samples.size()) / rate;
    const double mean = power / double(samples.size() - 1);
    return {crossings / 2.0 / seconds, mean > 0 ? 10 * std::log10(mean) - 20 * std::log10(32768.0) : -200};
}

/// A stretch of a recording where the tone was not heard: where it starts and how long it lasts.
struct Gap {
    int atMs = 0;
    int lengthMs = 0;
};

/// The stretches of `samples` quieter than `quietBelow` dBFS, found in steps of 10 ms.
inline QList<Gap> gapsIn(const QList<qint16> &samples, int rate, double quietBelow)
{
    const qsizetype step = rate / 100;
    QList<Gap> gaps;
    for (qsizetype at = 0; at + step <= samples.size(); at += step) {
        if (readTone(samples.mid(at, step), rate).dbfs >= quietBelow)
            continue;
        const int ms = int(at * 1000 / rate);
        if (!gaps.isEmpty() && gaps.last().atMs + gaps.last().lengthMs == ms)
            gaps.last().lengthMs += 10;
        else
            gaps.append({ms, 10});
    }
    return gaps;
}

/// Where a steady tone of `hertz` jumps in its phase (ms), found in steps of 10 ms: sound left
/// out or put in (silence, a block lost) puts the tone out of step with itself. Quiet steps
/// (below `quietBelow` dBFS) are passed over; the jump shows at the next step heard.
inline QList<int> phaseJumpsIn(const QList<qint16> &samples, int rate, int hertz, double quietBelow)
{
    constexpr double pi = 3.14159265358979323846;
    constexpr double largestStep = pi / 9; // 20 degrees
    const qsizetype step = rate / 100;
    QList<int> jumps;
    std::optional<double> last;
    for (qsizetype at = 0; at + step <= samples.size(); at += step) {
        if (readTone(samples.mid(at, step), rate).dbfs < quietBelow)
            continue;
        double inPhase = 0;
        double quadrature = 0;
        for (qsizetype i = at; i < at + step; ++i) {
            const double angle = 2 * pi * hertz * double(i) / rate;
            inPhase += samples.at(i) * std::cos(angle);
            quadrature += samples.at(i) * std::sin(angle);
        }
        const double phase = std::atan2(quadrature, inPhase);
        const int ms = int(at * 1000 / rate);
        if (last && std::abs(std::remainder(phase - *last, 2 * pi)) > largestStep) {
            // A step that straddles the break jumps twice: once into its mixed phase, once out.
            if (jumps.isEmpty() || jumps.last() != ms - 10)
                jumps.append(ms);
        }
        last = phase;
    }
    return jumps;
}

/// `samples` with the stretches of `gaps` left out.
inline QList<qint16> withoutGaps(const QList<qint16> &samples, int rate, const QList<Gap> &gaps)
{
    QList<qint16> heard;
    qsizetype from = 0;
    for (const Gap &gap : gaps) {
        const qsizetype start = qsizetype(gap.atMs) * rate / 1000;
        heard.append(samples.mid(from, start - from));
        from = start + qsizetype(gap.lengthMs) * rate / 1000;
    }
    heard.append(samples.mid(from));
    return heard;
}

} // namespace ostrane::test
