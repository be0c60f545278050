/*
 * Asks a running process to end, waits up to 10 s, then kills it and waits up to 5 s more.
 */
#include "support/app/ProcessStop.h"

#include <QProcess>

namespace ostrane::test {

void stopProcess(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

} // namespace ostrane::test
