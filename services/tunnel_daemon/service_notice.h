#pragma once

#include <QByteArray>
#include <QString>

namespace kavri::tunneld {

// The service manager's notification protocol: one datagram, such as "READY=1", to the Unix socket
// that $NOTIFY_SOCKET names (a path, or an abstract name written with a leading '@'). With no
// socket named there is nobody to tell and nothing is sent. Returns a sentence for the log when
// the socket is named but the notice could not be sent, else an empty string.
QString notifyServiceManager(const QByteArray &socketName, const QByteArray &notice);

} // namespace kavri::tunneld
