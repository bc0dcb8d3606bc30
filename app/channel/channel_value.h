#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QStringView>

#include <concepts>
#include <utility>
#include <variant>
#include <vector>

namespace kavri {

class ChannelValue;
using ChannelList = std::vector<ChannelValue>;
// Entries in the order they travel; keys may be any value, though ours are always texts.
using ChannelMap = std::vector<std::pair<ChannelValue, ChannelValue>>;

// One value of the tray channel's message encoding: null, a truth value, a 32- or 64-bit
// integer, a float64, a text, bytes, a list or a map. The two integer widths stay distinct,
// so a value re-encodes to the same type byte it was read from.
class ChannelValue
{
public:
    enum class Type { Null, Bool, Int32, Int64, Float64, String, Bytes, List, Map };

    ChannelValue() = default;
    ChannelValue(std::nullptr_t) {}
    // Only a real bool: a pointer must not quietly turn into a truth value.
    template<std::same_as<bool> B>
    ChannelValue(B value) : m_value(bool(value))
    {}
    ChannelValue(qint32 value) : m_value(value) {}
    ChannelValue(qint64 value) : m_value(value) {}
    ChannelValue(double value) : m_value(value) {}
    ChannelValue(QString value) : m_value(std::move(value)) {}
    ChannelValue(QByteArray value) : m_value(std::move(value)) {}
    ChannelValue(ChannelList value) : m_value(std::move(value)) {}
    ChannelValue(ChannelMap value) : m_value(std::move(value)) {}

    Type type() const { return Type(m_value.index()); }
    bool isNull() const { return type() == Type::Null; }

    // Each gives the held value, or nullptr when the value is of another type.
    const bool *asBool() const { return std::get_if<bool>(&m_value); }
    const qint32 *asInt32() const { return std::get_if<qint32>(&m_value); }
    const qint64 *asInt64() const { return std::get_if<qint64>(&m_value); }
    const double *asFloat64() const { return std::get_if<double>(&m_value); }
    const QString *asString() const { return std::get_if<QString>(&m_value); }
    const QByteArray *asBytes() const { return std::get_if<QByteArray>(&m_value); }
    const ChannelList *asList() const { return std::get_if<ChannelList>(&m_value); }
    const ChannelMap *asMap() const { return std::get_if<ChannelMap>(&m_value); }

    // The value under a text key of a map: nullptr when this is not a map or the key is missing.
    const ChannelValue *lookup(QStringView key) const;

    // A readable form for test failures and error texts, e.g. {"state": "active", "n": 3}.
    QString toDebugString() const;

    friend bool operator==(const ChannelValue &, const ChannelValue &) = default;

private:
    // The order matches Type.
    std::variant<std::monostate, bool, qint32, qint64, double, QString, QByteArray, ChannelList, ChannelMap> m_value;
};

} // namespace kavri

Q_DECLARE_METATYPE(kavri::ChannelValue)
