#include "ui/accessible_item.h"

#include <QtQuick/private/qaccessiblequickitem_p.h>
#include <QtQuick/private/qquickitem_p.h>

#include <mutex>

namespace kavri {

namespace {

// The toolkit's item interface, which in Qt 6.4 reports a disabled item as enabled.
class AccessibleItem : public QAccessibleQuickItem
{
public:
    using QAccessibleQuickItem::QAccessibleQuickItem;

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleQuickItem::state();
        // An item is enabled only when all its ancestors are.
        if (!item()->isEnabled()) {
            state.disabled = true;
            state.focusable = false;
        }
        return state;
    }
};

// Takes the toolkit's place for the same items: those that carry accessible properties.
QAccessibleInterface *accessibleItem(const QString &, QObject *object)
{
    if (!object || !object->isQuickItemType())
        return nullptr;
    auto *item = static_cast<QQuickItem *>(object);
    if (!QQuickItemPrivate::get(item)->isAccessible)
        return nullptr;
    return new AccessibleItem(item);
}

} // namespace

void installAccessibleItems()
{
    // Factories installed last are asked first.
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(&accessibleItem); });
}

} // namespace kavri
