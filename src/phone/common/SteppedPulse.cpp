/*
 * Drives a swelling value with a single-shot timer: step works out the value from the time since
 * the start, then schedules the next step.
 */
#include "phone/common/SteppedPulse.h"

#include <QDeadlineTimer>
#include <QEasingCurve>

namespace ostrane {

namespace {

/// Milliseconds of the steady clock, the same for every pulse of the process.
qint64 steadyMs()
{
    return QDeadlineTimer::current(Qt::PreciseTimer).deadline();
}

} // namespace

SteppedPulse::SteppedPulse(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &SteppedPulse::step);
}

void SteppedPulse::setRunning(bool running)
{
    if (m_running == running)
        return;
    m_running = running;
    if (running) {
        m_startedMs = steadyMs();
        scheduleStep();
    } else {
        m_timer.stop();
        setValue(0);
    }
    Q_EMIT runningChanged();
}

qreal SteppedPulse::valueAt(qint64 elapsedMs)
{
    static const QEasingCurve curve(QEasingCurve::InOutQuad);
    constexpr qint64 swell = kSwellMs;
    const qint64 within = elapsedMs % (2 * swell);
    // The second half runs backwards: 1650 ms gives 2200 - 1650 = 550, half of the swell, the same
    // as 550 ms on the way up.
    const qint64 rising = within <= swell ? within : 2 * swell - within;
    return curve.valueForProgress(qreal(rising) / qreal(swell));
}

void SteppedPulse::step()
{
    setValue(valueAt(steadyMs() - m_startedMs));
    scheduleStep();
}

void SteppedPulse::scheduleStep()
{
    // Waits for the next full tenth: at 12340 ms that is 60 ms, and exactly on a tenth the full
    // 100, so the wait is never 0.
    m_timer.start(int(kStepMs - steadyMs() % kStepMs));
}

void SteppedPulse::setValue(qreal value)
{
    // qFuzzyCompare does not work against 0, hence the 1 added to both sides.
    if (qFuzzyCompare(m_value + 1, value + 1))
        return;
    m_value = value;
    Q_EMIT valueChanged();
}

} // namespace ostrane
