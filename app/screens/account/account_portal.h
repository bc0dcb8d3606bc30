#pragma once

#include "core/platform.h"

#include <QString>

namespace kavri {

// The account portal's sessions page under the account service's origin.
QString accountPortalUrl(const QString &origin);

// Hands the portal to the platform's browser without waiting for it; false when that could not
// be started.
bool openAccountPortal(const PlatformContext &platform, const QString &origin);

} // namespace kavri
