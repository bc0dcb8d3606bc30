#pragma once

namespace kavri {

// Makes the screens' items tell assistive technology when they are disabled, themselves or
// through an ancestor; roles, names and actions stay the toolkit's own.
// Once per process, after the first screens are made (which put in the toolkit's own).
void installAccessibleItems();

} // namespace kavri
