#pragma once

#include "foundation/core/WallClock.h"

namespace ostrane::test {

/// A wall clock that moves only when the test says so.
class ManualClock : public WallClock
{
public:
    explicit ManualClock(QDateTime now = QDateTime(QDate(2030, 1, 1), QTime(12, 0), Qt::UTC))
        : m_now(std::move(now))
    {
    }
    QDateTime now() const override { return m_now; }
    void advance(qint64 seconds) { m_now = m_now.addSecs(seconds); }
    void set(QDateTime now) { m_now = std::move(now); }

private:
    QDateTime m_now;
};

} // namespace ostrane::test
