#pragma once

#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace ostrane {

/// A slow swell for a view to follow while something rings: `value` goes from 0 to 1 in 1.1 s
/// on an ease-in-out curve and back in as long, for as long as it runs, and is 0 when stopped.
/// It moves in steps, ten a second, not at the display's frame rate: each step is a frame the
/// window draws whole, and a step of a slow swell is already less than a pixel. The steps fall
/// on the same tenths of a second of the steady clock for every pulse of the process, so two
/// halos that swell together cost one frame a step. Main thread.
class SteppedPulse : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)
    Q_PROPERTY(qreal value READ value NOTIFY valueChanged)

public:
    static constexpr int kSwellMs = 1100;
    static constexpr int kStepMs = 100;

    explicit SteppedPulse(QObject *parent = nullptr);

    bool running() const { return m_running; }
    void setRunning(bool running);
    qreal value() const { return m_value; }

    /// The swell `elapsedMs` after it started.
    static qreal valueAt(qint64 elapsedMs);

Q_SIGNALS:
    void runningChanged();
    void valueChanged();

private:
    void step();
    void scheduleStep();
    void setValue(qreal value);

    QTimer m_timer;
    bool m_running = false;
    qint64 m_startedMs = 0;
    qreal m_value = 0;
};

} // namespace ostrane
