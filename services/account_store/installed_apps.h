#pragma once

#include <QJsonArray>
#include <QProcessEnvironment>

namespace kavri::store {

// The applications the desktop offers: every visible desktop entry of type Application in the
// user's and the system's data folders, with its name and the resolved path of its executable.
// An entry of the user overrides the system's entry of the same id. Sorted by name.
QJsonArray installedApps(const QProcessEnvironment &environment);

} // namespace kavri::store
