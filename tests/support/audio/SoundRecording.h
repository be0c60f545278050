#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

#include <functional>
#include <optional>

namespace ostrane::test {

class PrivateSoundServer;

/// Records one device of a private sound server for as long as it lives (a speaker's
/// "<name>.monitor" hears what plays on it), read as it arrives. Times are milliseconds on the
/// recording's own time line, the server's clock: a slow test process does not stretch them.
class SoundRecording
{
public:
    SoundRecording(PrivateSoundServer &server, const QString &source);
    ~SoundRecording();

    SoundRecording(const SoundRecording &) = delete;
    SoundRecording &operator=(const SoundRecording &) = delete;

    bool isRecording() const { return m_recorder.state() == QProcess::Running; }
    /// How much has been recorded up to now.
    qint64 elapsed();
    /// The start of the first 20 ms block from `from` on whose level (RMS, dBFS) `matches`;
    /// none while no such block has come.
    std::optional<qint64> firstBlock(qint64 from, const std::function<bool(double)> &matches);
    /// The start of the last such block from `from` on that ends by `to`; none when there is none.
    std::optional<qint64> lastBlock(qint64 from, qint64 to, const std::function<bool(double)> &matches);

private:
    void read();
    /// The level (RMS, dBFS) of the block that starts at that byte.
    double blockLevel(qsizetype at) const;

    QProcess m_recorder;
    QByteArray m_pcm;
};

} // namespace ostrane::test
