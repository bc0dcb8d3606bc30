/*
 * Runs one child process to its end, keeping the tails of both output streams and killing it at
 * the deadline.
 */
#include "tunnel/child_run.h"

#include "core/async/deadline.h"
#include "tunnel/output_tail.h"
#include "tunnel/watched_process.h"

namespace kavri {

QCoro::Task<ChildRun> runChild(Clock &clock, CommandLine command, QProcessEnvironment environment, QByteArray input,
                               milliseconds timeout, qsizetype outputLimit)
{
    WatchedProcess child(command, environment);
    OutputTail output(outputLimit);
    OutputTail errorOutput(outputLimit);
    ChildRun run;
    const Deadline deadline(clock, timeout, child.news());
    child.start(input);
    while (!child.ended()) {
        co_await child.news();
        output.append(child.takeOutput());
        errorOutput.append(child.takeErrorOutput());
        if (child.ended())
            break;
        // The loop goes on after kill() until the child has really ended, so the exit state is
        // read from a finished process. A child found ended in the same wakeup is not marked as
        // timed out.
        if (deadline.expired()) {
            run.timedOut = true;
            child.kill();
        }
    }
    // Needed when the child has already ended after start(), since the loop then never runs.
    output.append(child.takeOutput());
    errorOutput.append(child.takeErrorOutput());

    run.failedToStart = child.failedToStart();
    if (run.failedToStart)
        run.startError = child.errorString();
    run.exitedNormally = child.exitedNormally();
    run.exitCode = child.exitCode();
    run.output = output.text();
    run.errorOutput = errorOutput.text();
    co_return run;
}

} // namespace kavri
