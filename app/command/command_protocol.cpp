/*
 * Writes and reads the request and answer lines of the command protocol. Encoding builds a JSON
 * object and ends it with a line break; parsing lets objectOfLine() check length, line break and
 * JSON first, and then checks keys, types and bounds before a typed value is built. Bad input
 * comes back as a ProtocolError and not as an exception, and the first check that fails decides
 * the reason.
 */
#include "command/command_protocol.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

using namespace Qt::StringLiterals;

namespace kavri {

namespace {

QByteArray asLine(const QJsonObject &object)
{
    // Compact JSON has no line breaks of its own and escapes those inside texts, so the one added
    // here is the only one.
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

// The object of one bounded line, or why there is none.
std::variant<QJsonObject, ProtocolError> objectOfLine(const QByteArray &line, qsizetype limit)
{
    // Checked before any parsing, and the line break counts: a request of 4096 bytes with its "\n"
    // passes, one of 4097 does not.
    if (line.size() > limit)
        return ProtocolError{u"The line is longer than %1 bytes."_s.arg(limit)};
    // The first line break must also be the last byte. "{}\n" has it at index 2 of 3 bytes;
    // "{}\n{}\n" also has its first at 2, but its last byte is at 5, so it is refused.
    if (!line.endsWith('\n') || line.indexOf('\n') != line.size() - 1)
        return ProtocolError{u"The line does not end with its only line break."_s};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line.first(line.size() - 1), &error);
    // An array is valid JSON and parses without error, hence the separate test for an object.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return ProtocolError{u"The line is not a JSON object."_s};
    return document.object();
}

// Rules out extra keys only. A missing key passes here and is caught by the callers' type checks,
// because value() then returns an undefined value.
bool hasOnlyKeys(const QJsonObject &object, const QStringList &allowed)
{
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!allowed.contains(it.key()))
            return false;
    }
    return true;
}

} // namespace

QJsonObject CommandAnswer::toJson() const
{
    if (ok)
        return {{u"ok"_s, true}, {u"result"_s, result}};
    return {{u"ok"_s, false}, {u"message"_s, message}};
}

QByteArray encodeRequest(const CommandRequest &request)
{
    return asLine({{u"verb"_s, request.verb}, {u"arguments"_s, QJsonArray::fromStringList(request.arguments)}});
}

std::variant<CommandRequest, ProtocolError> parseRequest(const QByteArray &line)
{
    auto parsed = objectOfLine(line, maxRequestBytes);
    if (const auto *error = std::get_if<ProtocolError>(&parsed))
        return *error;
    const QJsonObject object = std::get<QJsonObject>(std::move(parsed));
    const QJsonValue verb = object.value(QLatin1String("verb"));
    const QJsonValue arguments = object.value(QLatin1String("arguments"));
    if (!hasOnlyKeys(object, {u"verb"_s, u"arguments"_s}) || !verb.isString() || !arguments.isArray())
        return ProtocolError{u"A request has a text \"verb\" and a list \"arguments\", and nothing else."_s};
    // This bound counts UTF-16 units, while the bound on the line counts bytes.
    if (verb.toString().isEmpty() || verb.toString().size() > maxArgumentLength)
        return ProtocolError{u"The verb is empty or too long."_s};
    const QJsonArray list = arguments.toArray();
    if (list.size() > maxArgumentCount)
        return ProtocolError{u"A request has at most %1 arguments."_s.arg(maxArgumentCount)};
    CommandRequest request{verb.toString(), {}};
    for (const QJsonValue &argument : list) {
        // An empty text passes here; argumentProblem() is where it is refused.
        if (!argument.isString() || argument.toString().size() > maxArgumentLength)
            return ProtocolError{u"Each argument is a text of at most %1 characters."_s.arg(maxArgumentLength)};
        request.arguments.append(argument.toString());
    }
    return request;
}

QByteArray encodeAnswer(const CommandAnswer &answer)
{
    return asLine(answer.toJson());
}

std::variant<CommandAnswer, ProtocolError> parseAnswer(const QByteArray &line)
{
    auto parsed = objectOfLine(line, maxAnswerBytes);
    if (const auto *error = std::get_if<ProtocolError>(&parsed))
        return *error;
    const QJsonObject object = std::get<QJsonObject>(std::move(parsed));
    const QJsonValue ok = object.value(QLatin1String("ok"));
    // Compared with a JSON true and not converted, so "ok": 1 or a missing "ok" is no success.
    // Such a line also differs from false below and is refused there.
    if (ok == QJsonValue(true)) {
        const QJsonValue result = object.value(QLatin1String("result"));
        if (!hasOnlyKeys(object, {u"ok"_s, u"result"_s}) || !result.isObject())
            return ProtocolError{u"A success has an object \"result\", and nothing else."_s};
        return CommandAnswer::success(result.toObject());
    }
    const QJsonValue message = object.value(QLatin1String("message"));
    // An empty message is refused too, so a parsed failure has a text to show.
    if (ok != QJsonValue(false) || !hasOnlyKeys(object, {u"ok"_s, u"message"_s}) || !message.isString() ||
        message.toString().isEmpty())
        return ProtocolError{u"A failure has a text \"message\", and nothing else."_s};
    return CommandAnswer::failure(message.toString());
}

} // namespace kavri
