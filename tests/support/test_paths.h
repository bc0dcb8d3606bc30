#pragma once

#include <QString>

namespace kavri::test {

// The folder of the client and its outside components in this build tree.
QString runtimeDir();
// The folder of the test programs.
QString testBinaryDir();
// The development certificate authority, server certificate and key of this build tree.
QString developmentCaFile();
QString developmentServerCertificate();
QString developmentServerKey();

} // namespace kavri::test
