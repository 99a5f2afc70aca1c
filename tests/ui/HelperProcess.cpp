/*
 * Starts a helper that the kernel sends SIGTERM if the test dies, and stops it on destruction.
 */
#include "HelperProcess.h"

#include <sys/prctl.h>
#include <csignal>

HelperProcess::HelperProcess() {
    // Runs in the child before exec.
    setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

HelperProcess::~HelperProcess() {
    if (state() == QProcess::NotRunning)
        return;
    terminate();
    if (!waitForFinished(kWaitMilliseconds))
        kill();
    waitForFinished(kWaitMilliseconds);
}

bool HelperProcess::Launch(const QString& program, const QStringList& arguments) {
    start(program, arguments);
    return waitForStarted(kWaitMilliseconds);
}
