#pragma once

#include <QFile>
#include <QProcessEnvironment>
#include <QString>

// What the start-up and connected benchmarks share: asking a client for one of Qt Quick's
// renderers and reading its resident memory.

enum class Renderer { OpenGl, Software, ChosenByTheClient };

// The variable that asks Qt Quick for the renderer; the client leaves a renderer the user asked
// for alone.
inline void askFor(Renderer renderer, QProcessEnvironment &environment)
{
    using namespace Qt::StringLiterals;
    environment.remove(u"QT_QUICK_BACKEND"_s);
    environment.remove(u"QSG_RHI_BACKEND"_s);
    if (renderer == Renderer::Software)
        environment.insert(u"QT_QUICK_BACKEND"_s, u"software"_s);
    if (renderer == Renderer::OpenGl)
        environment.insert(u"QSG_RHI_BACKEND"_s, u"opengl"_s);
}

// Resident memory of the process in MB; 0 once it has ended.
inline double residentMegabytes(qint64 pid)
{
    using namespace Qt::StringLiterals;
    QFile status(u"/proc/%1/status"_s.arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').constFirst().toDouble() / 1024.0;
    }
    return 0;
}
