#pragma once

#include <QString>

#include <exception>

namespace kavri {

// The text the user sees for a failure of any flow.
QString friendly(std::exception_ptr error);

} // namespace kavri
