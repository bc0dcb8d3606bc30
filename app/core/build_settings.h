#pragma once

#include <QProcessEnvironment>
#include <QString>

#include <optional>

namespace kavri::settings {

// Fixed when the client is built; nothing at run time changes them.
QString accountServiceOrigin();
QString ipEchoHost();
// The leak check's echo on IPv6, its test domain, and the resolver it asks ("address:port"; empty
// for the system's own, as every other program on the machine asks it).
QString ipEchoHost6();
QString leakTestDomain();
QString leakTestResolver();

// The development certificate authority that a development build trusts besides the system's
// store; none in a release build.
std::optional<QString> developmentCaFile();

// What a development build takes from its environment at run time, so that one build also runs
// against a world of real network namespaces; a release build reads neither and keeps the above.
//   KAVRI_DEV_IP_ECHO_HOST     "host" or "host:port" of the IP echo service, for ipEchoHost()
//   KAVRI_DEV_TUNNEL_PROGRAMS  the folder of the tunnel service and telemetry programs
//   KAVRI_DEV_IP_ECHO_HOST6    the echo's IPv6 side, for ipEchoHost6()
//   KAVRI_DEV_LEAK_TEST_RESOLVER  "address:port" for leakTestResolver(), or "system" for the
//                              system's resolver, as in a world of real network namespaces
QString ipEchoHost(const QProcessEnvironment &environment);
QString ipEchoHost6(const QProcessEnvironment &environment);
QString leakTestResolver(const QProcessEnvironment &environment);
std::optional<QString> developmentTunnelPrograms(const QProcessEnvironment &environment);

} // namespace kavri::settings
