#pragma once

class QProcess;

namespace ostrane::test {

/// Ends a process the test started: SIGTERM, so it closes what it holds, then SIGKILL when it
/// has not ended after a while. Nothing happens to one that is not running.
void stopProcess(QProcess &process);

} // namespace ostrane::test
