#pragma once

#include <QQuickPaintedItem>

namespace kavri {

// A painted item's property setter: stores `value` and asks for a repaint when it differs.
// Returns whether it did, so the caller announces the change.
template<typename T>
bool repaintOnChange(QQuickPaintedItem &item, T &field, const T &value)
{
    if (field == value)
        return false;
    field = value;
    item.update();
    return true;
}

} // namespace kavri
