#pragma once

#include <QObject>
#include <QQuickItem>
#include <QString>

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

} // namespace kavri::test
