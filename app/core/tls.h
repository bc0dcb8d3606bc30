#pragma once

#include <QSslConfiguration>

namespace kavri {

// The TLS settings every outgoing connection of the client uses: the system's trust store, plus
// the development certificate authority in a development build. Peer verification is always on.
QSslConfiguration clientTlsConfiguration();

} // namespace kavri
