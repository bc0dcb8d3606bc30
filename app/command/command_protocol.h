#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace kavri {

// The local command protocol between `kavri` and the running client: one request line, one
// answer line, each a compact JSON object ending in "\n". The sizes are bounded on both sides, so
// neither end reads without limit from the other.
inline constexpr qsizetype maxRequestBytes = 4'096;
inline constexpr qsizetype maxAnswerBytes = 256 * 1'024;
inline constexpr qsizetype maxArgumentCount = 4;
inline constexpr qsizetype maxArgumentLength = 256;

// {"verb": "connect", "arguments": ["eu-west-1"]}
struct CommandRequest
{
    QString verb;
    QStringList arguments;

    friend bool operator==(const CommandRequest &, const CommandRequest &) = default;
};

// {"ok": true, "result": {...}} or {"ok": false, "message": "..."}
struct CommandAnswer
{
    bool ok = false;
    QString message;    // why it failed; empty on success
    QJsonObject result; // what the verb reports on success

    static CommandAnswer success(QJsonObject result = {}) { return {true, {}, std::move(result)}; }
    static CommandAnswer failure(QString message) { return {false, std::move(message), {}}; }
    QJsonObject toJson() const;

    friend bool operator==(const CommandAnswer &, const CommandAnswer &) = default;
};

// A line that is not a well-formed request or answer; the text says what is wrong with it.
struct ProtocolError
{
    QString reason;
};

QByteArray encodeRequest(const CommandRequest &request);
// One line with its "\n"; anything else than exactly the two keys, a text verb and a list of at
// most `maxArgumentCount` texts within the bounds is refused. Which verbs exist is the caller's
// business.
std::variant<CommandRequest, ProtocolError> parseRequest(const QByteArray &line);

QByteArray encodeAnswer(const CommandAnswer &answer);
std::variant<CommandAnswer, ProtocolError> parseAnswer(const QByteArray &line);

} // namespace kavri
