/*
 * Looks up map entries by text key and renders values as readable text. Rendering recurses through
 * lists and maps, so nested values show in full.
 */
#include "channel/channel_value.h"

#include <QStringList>

namespace kavri {

const ChannelValue *ChannelValue::lookup(QStringView key) const
{
    const ChannelMap *map = asMap();
    if (!map)
        return nullptr;
    // Scans in travel order: keys that are not texts are skipped, and the first of several equal
    // keys wins. The pointer refers into this map and is valid only while the map is unchanged.
    for (const auto &[entryKey, entryValue] : *map) {
        if (const QString *text = entryKey.asString(); text && *text == key)
            return &entryValue;
    }
    return nullptr;
}

QString ChannelValue::toDebugString() const
{
    switch (type()) {
    case Type::Null:
        return QStringLiteral("null");
    case Type::Bool:
        return *asBool() ? QStringLiteral("true") : QStringLiteral("false");
    case Type::Int32:
        return QString::number(*asInt32());
    case Type::Int64:
        // The suffix keeps the widths apart: a 32-bit 3 reads 3, a 64-bit one 3L, and a float64
        // 3d.
        return QString::number(*asInt64()) + u'L';
    case Type::Float64:
        return QString::number(*asFloat64(), 'g', 17) + u'd';
    case Type::String:
        return u'"' + *asString() + u'"';
    case Type::Bytes:
        return QStringLiteral("bytes(%1)").arg(QString::fromLatin1(asBytes()->toHex()));
    case Type::List: {
        QStringList items;
        for (const ChannelValue &item : *asList())
            items.append(item.toDebugString());
        return u'[' + items.join(QStringLiteral(", ")) + u']';
    }
    case Type::Map: {
        QStringList entries;
        for (const auto &[key, value] : *asMap())
            entries.append(key.toDebugString() + QStringLiteral(": ") + value.toDebugString());
        return u'{' + entries.join(QStringLiteral(", ")) + u'}';
    }
    }
    return {};
}

} // namespace kavri
