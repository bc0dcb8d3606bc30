#pragma once

#include "core/clock.h"
#include "core/platform.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>

#include <qcoro/qcorotask.h>

namespace kavri {

// How one child process ended, with the tails of what it wrote (see OutputTail).
struct ChildRun
{
    bool failedToStart = false;
    QString startError; // why it could not be started
    bool timedOut = false;
    bool exitedNormally = false;
    int exitCode = -1;
    QString output;
    QString errorOutput;

    bool succeeded() const { return !failedToStart && !timedOut && exitedNormally && exitCode == 0; }
};

// Runs `command` directly (no shell) with `environment` (this process's own when empty), hands it
// `input` on standard input, and kills it once `timeout` has passed on `clock`, which must outlive
// the run. Of each output stream only the last `outputLimit` bytes are kept.
QCoro::Task<ChildRun> runChild(Clock &clock, CommandLine command, QProcessEnvironment environment, QByteArray input,
                               milliseconds timeout, qsizetype outputLimit);

} // namespace kavri
