// The development telemetry program: one JSON line per reading of the simulated tunnel in
// $KAVRI_TUNNEL_STATE_DIR, the first at once and then every second
// ($KAVRI_TELEMETRY_INTERVAL_MS changes the pace), and one at once whenever the tunnel's state
// or addresses change.
//
// A file "telemetry-fault" in the state folder makes it misbehave; its first line is
// "<kind> [after N]", the fault striking after N good lines of this run (0 when left out):
//   bad-line     one line that is not a record, then good lines again
//   exit         exits with code 3
//   silence      keeps running and writes nothing more
//   close-output closes its standard output and keeps running
//   huge-line    one line of 2 MiB, then good lines again
//   unavailable  every line says readings are unavailable
#include "telemetry/telemetry_reading.h"
#include "tunnel_state.h"
#include "tunnel_state_watch.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <optional>

#include <cstdio>

using namespace Qt::StringLiterals;
using namespace kavri::world;

namespace {

struct Fault
{
    QString kind;
    int after = 0;
};

std::optional<Fault> plantedFault(const std::optional<QString> &folder)
{
    if (!folder)
        return std::nullopt;
    QFile file(QDir(*folder).filePath(u"telemetry-fault"_s));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QStringList words = QString::fromUtf8(file.readLine()).simplified().split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty())
        return std::nullopt;
    Fault fault{words[0]};
    if (words.size() == 3 && words[1] == u"after")
        fault.after = words[2].toInt();
    return fault;
}

QJsonObject reading(const std::optional<QString> &folder, bool forceUnavailable)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    QJsonObject line{{u"timestamp"_s, now}};
    if (!folder || forceUnavailable) {
        line.insert(u"available"_s, false);
        return line;
    }
    TunnelState state;
    try {
        state = TunnelState::load(*folder);
    } catch (const std::exception &) {
        line.insert(u"available"_s, false);
        return line;
    }
    QJsonArray addresses;
    if (state.up && state.profile)
        addresses.append(state.profile->address);
    line.insert(u"available"_s, true);
    line.insert(u"connected"_s, state.up);
    line.insert(u"id"_s, state.instance);
    line.insert(u"received"_s, state.receivedBytes(now));
    line.insert(u"sent"_s, state.sentBytes(now));
    line.insert(u"addresses"_s, addresses);
    line.insert(u"stoppedByUser"_s, state.stoppedByUser);
    return line;
}

void writeLine(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

class TelemetryWriter
{
public:
    explicit TelemetryWriter(std::optional<QString> folder) : m_folder(std::move(folder)) {}

    // Writes the next line; false once the program should go quiet. With `onlyOnChange`, a
    // good line is written only when the tunnel's state differs from the last line's.
    bool tick(bool onlyOnChange = false)
    {
        const std::optional<Fault> fault = plantedFault(m_folder);
        const bool strikes = fault && m_goodLines >= fault->after;
        if (strikes && fault->kind == u"exit")
            std::exit(3);
        if (strikes && fault->kind == u"silence")
            return false;
        if (strikes && fault->kind == u"close-output") {
            std::fclose(stdout);
            return false;
        }
        if (strikes && fault->kind == u"bad-line") {
            writeLine("{\"timestamp\": \"not a number\"");
            m_goodLines = 0;
            m_lastLine = {};
            return true;
        }
        if (strikes && fault->kind == u"huge-line") {
            writeLine(QByteArray(2 * 1024 * 1024, 'x'));
            m_goodLines = 0;
            m_lastLine = {};
            return true;
        }
        const bool unavailable = strikes && fault->kind == u"unavailable";
        QJsonObject line = reading(m_folder, unavailable);
        if (onlyOnChange && kavri::telemetry::sameTunnelState(line, m_lastLine))
            return true;
        writeLine(QJsonDocument(line).toJson(QJsonDocument::Compact));
        m_lastLine = std::move(line);
        ++m_goodLines;
        return true;
    }

private:
    std::optional<QString> m_folder;
    int m_goodLines = 0;
    QJsonObject m_lastLine;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const std::optional<QString> folder = stateFolderFromEnvironment();
    TelemetryWriter writer(folder);
    QTimer timer;
    std::optional<kavri::world::TunnelStateWatch> watch;
    const auto quiet = [&] {
        timer.stop();
        if (watch)
            QObject::disconnect(&*watch, nullptr, nullptr, nullptr);
    };
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (!writer.tick())
            quiet();
    });
    if (!writer.tick())
        return app.exec();
    timer.start(kavri::telemetry::intervalFromEnvironment());
    if (folder) {
        watch.emplace(*folder);
        QObject::connect(&*watch, &kavri::world::TunnelStateWatch::changed, [&] {
            if (!writer.tick(true))
                quiet();
        });
    }
    return app.exec();
}
