#pragma once

#include <QObject>
#include <QQuickItem>
#include <QString>

#include <functional>

namespace kavri::test {

// The object of that name below `root`: items sit in the visual tree and popups in the object
// tree, so both are searched.
inline QObject *findNamed(QObject *root, const QString &name)
{
    if (root->objectName() == name)
        return root;
    QObjectList next = root->children();
    if (auto *item = qobject_cast<QQuickItem *>(root)) {
        for (QQuickItem *child : item->childItems())
            next.append(child);
    }
    for (QObject *child : next) {
        if (QObject *found = findNamed(child, name))
            return found;
    }
    return nullptr;
}

inline QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    return qobject_cast<QQuickItem *>(findNamed(root, name));
}

// The first item at or below `root`, in the visual tree, that is on screen and `matches`.
inline QQuickItem *findVisibleItem(QQuickItem *root, const std::function<bool(const QQuickItem &)> &matches)
{
    if (root->isVisible() && matches(*root))
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = findVisibleItem(child, matches))
            return found;
    }
    return nullptr;
}

// The item of that object name that is on screen: in the visual tree, where a Loader's item and a
// popup's content are children even when they are not QObject children.
inline QQuickItem *findShown(QQuickItem *root, const QString &name)
{
    return findVisibleItem(root, [&](const QQuickItem &item) { return item.objectName() == name; });
}

// Every item of that object name on screen at or below `root`, in the visual tree's order (a
// repeater's rows, say).
inline QList<QQuickItem *> findAllShown(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> found;
    if (!root->isVisible())
        return found;
    if (root->objectName() == name)
        found.append(root);
    for (QQuickItem *child : root->childItems())
        found += findAllShown(child, name);
    return found;
}

} // namespace kavri::test
