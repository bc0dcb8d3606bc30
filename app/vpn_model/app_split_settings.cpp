/*
 * Turns the app bypass selection into a single base64 text and back. decode() undoes the layers of
 * encode() in reverse, base64, UTF-8, then JSON, and throws at the first one that is damaged.
 */
#include "vpn_model/app_split_settings.h"

#include "core/errors.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

namespace kavri {

using namespace Qt::StringLiterals;

namespace {

QStringList pathList(const QJsonValue &value)
{
    // An object without "paths" ends here too, as its missing value is not an array.
    if (!value.isArray())
        throw TypeError(u"The app bypass selection has no list of paths."_s);
    QStringList paths;
    for (const QJsonValue &path : value.toArray()) {
        if (!path.isString())
            throw TypeError(u"An app bypass path is not a text."_s);
        paths.append(path.toString());
    }
    return paths;
}

} // namespace

QString AppSplitSettings::encode() const
{
    // QJsonObject keeps its keys sorted, which puts "enabled" before "paths" as the stored form needs.
    const QJsonObject object{{u"enabled"_s, m_enabled}, {u"paths"_s, QJsonArray::fromStringList(m_paths)}};
    return QString::fromLatin1(QJsonDocument(object).toJson(QJsonDocument::Compact).toBase64());
}

AppSplitSettings AppSplitSettings::decode(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return {};
    const auto bytes = QByteArray::fromBase64Encoding(text->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // toLatin1() and toUtf8() agree on ASCII alone, so the comparison refuses text with any other
    // character.
    if (!bytes || text->toLatin1() != text->toUtf8())
        throw FormatError(u"The saved app bypass selection is damaged."_s);
    // Stateless makes a character cut off at the end an error; otherwise the decoder would hold it
    // back for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString json = utf8.decode(*bytes);
    if (utf8.hasError())
        throw FormatError(u"The saved app bypass selection is damaged."_s);
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        throw FormatError(u"The saved app bypass selection is damaged."_s);
    if (document.isArray())
        return {false, pathList(document.array())};
    const QJsonObject object = document.object();
    // Only a JSON true switches the selection on; 1, "true" or a missing key reads as off.
    return {object.value(u"enabled"_s) == QJsonValue(true), pathList(object.value(u"paths"_s))};
}

} // namespace kavri
