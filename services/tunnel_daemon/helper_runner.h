#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <chrono>

namespace kavri::tunneld {

// The programs the daemon uses, always started by these absolute paths: a program of the same
// name on PATH or in the working folder is never run.
namespace helper {
inline const QString ip = QStringLiteral("/usr/sbin/ip");
inline const QString nft = QStringLiteral("/usr/sbin/nft");
inline const QString wg = QStringLiteral("/usr/bin/wg");
inline const QString wireguardGo = QStringLiteral("/usr/bin/wireguard-go");
inline const QString sysctl = QStringLiteral("/usr/sbin/sysctl");
inline const QString resolvectl = QStringLiteral("/usr/bin/resolvectl");
} // namespace helper

// The fixed, minimal environment every helper gets.
QProcessEnvironment helperEnvironment();

struct HelperResult
{
    bool succeeded = false; // started, exited normally with code 0
    QByteArray output;
    QByteArray error;
};

// Runs one helper to its end: no shell, an argument list, a fixed minimal environment, the root
// folder as working folder, and a time limit after which the helper is killed.
class HelperRunner
{
public:
    explicit HelperRunner(std::chrono::milliseconds limit = std::chrono::seconds(15)) : m_limit(limit) {}
    virtual ~HelperRunner() = default;

    virtual HelperResult run(const QString &program, const QStringList &arguments, const QByteArray &input = {});

private:
    std::chrono::milliseconds m_limit;
};

} // namespace kavri::tunneld
