/*
 * Decodes JSON answers strictly and turns single JSON values into text for messages. Decoding
 * checks the encoding, then the syntax, then the top-level type, and the first failure decides the
 * exception.
 */
#include "account/strict_json.h"

#include "core/errors.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace kavri {

QJsonObject decodeJsonObject(const QByteArray &bytes, const QString &source)
{
    // Stateless makes a sequence cut off at the end an error, where a stateful decoder would wait
    // for more bytes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    if (decoder.hasError())
        throw FormatError(u"%1 is not valid UTF-8."_s.arg(source));
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        throw FormatError(u"%1 is not valid JSON (%2)."_s.arg(source, parseError.errorString()));
    if (!document.isObject())
        throw TypeError(u"%1 is not a JSON object."_s.arg(source));
    return document.object();
}

QString jsonValueText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Bool:
        return value.toBool() ? u"true"_s : u"false"_s;
    case QJsonValue::Double:
        // 17 significant digits keep different doubles apart: 5 reads "5", but 0.1 reads
        // "0.10000000000000001".
        return QString::number(value.toDouble(), 'g', 17);
    default:
        // Null and undefined give an empty text, not "null".
        return {};
    }
}

} // namespace kavri
