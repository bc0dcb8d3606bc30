/*
 * Runs one external program synchronously and returns whether it succeeded together with both
 * output streams. The caller's thread blocks until the program ends or the time limit passes.
 */
#include "helper_runner.h"

#include <QProcess>
#include <QProcessEnvironment>

namespace kavri::tunneld {

QProcessEnvironment helperEnvironment()
{
    // Built up from nothing, so the daemon's own variables do not reach a helper; LC_ALL=C keeps
    // helper messages untranslated.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/sbin:/usr/bin:/sbin:/bin"));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    return environment;
}

HelperResult HelperRunner::run(const QString &program, const QStringList &arguments, const QByteArray &input)
{
    QProcess process;
    process.setProcessEnvironment(helperEnvironment());
    process.setWorkingDirectory(QStringLiteral("/"));
    process.setProgram(program);
    process.setArguments(arguments);
    process.start(QIODevice::ReadWrite | QIODevice::Unbuffered);
    // Starting and finishing each get the full limit, so with 15 s a call can block for about 30
    // s.
    if (!process.waitForStarted(int(m_limit.count())))
        return {};
    process.write(input);
    // Gives the helper its end of input; one that reads to the end would otherwise wait until the
    // limit.
    process.closeWriteChannel();
    if (!process.waitForFinished(int(m_limit.count()))) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return {process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0, process.readAllStandardOutput(),
            process.readAllStandardError()};
}

} // namespace kavri::tunneld
