#pragma once

#include "core/platform.h"

#include <QDateTime>
#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <chrono>

namespace kavri {

class VpnModel;
struct VpnModelState;

// What saving the diagnostics ended with, and the sentence the user sees either way.
struct DiagnosticsOutcome
{
    bool saved = false;
    QString message;
};

// The system's program folders, in the order they are searched.
QStringList systemProgramFolders();

struct DiagnosticsOptions
{
    PlatformContext platform = PlatformContext::current();
    // Where the programs that read the routes and the rule set are looked for, in order; never
    // the caller's PATH. (A function, not literals: a coroutine's default argument cannot hold
    // literal temporaries.)
    QStringList programFolders = systemProgramFolders();
    std::chrono::milliseconds commandTimeout{10'000};
};

// Writes the archive of a problem report to `path` (a gzip'd tar, replaced whole or left as it
// was): the version, platform and libraries, a snapshot of the model's state, the tunnel
// service's status answers, and the system's routes and rule set where they can be read. Every
// field is picked by name from an allow-list, so nothing the services send along (a token, a
// cookie, a key) reaches the archive. Never throws: a failure is the outcome's message.
QCoro::Task<DiagnosticsOutcome> saveDiagnostics(QPointer<VpnModel> model, QString path,
                                                DiagnosticsOptions options = {});

// "kavri-diagnostics-20261231-204501.tar.gz" for that time.
QString diagnosticsFileName(const QDateTime &time);
// "f…@example.com": the first character, an ellipsis and the domain.
QString redactedEmail(const QString &address);
// The allow-listed fields of `state` read at `now` (milliseconds since the epoch).
QJsonObject diagnosticsSnapshot(const VpnModelState &state, qint64 now);

} // namespace kavri
