/*
 * Looks up cookies and JSON in a parsed request, and builds responses and turns them into bytes.
 * The error builder goes through the JSON one, so both set a content type and a compact body.
 * Serializing uses the status, headers, body and framing; the fields for delays, drops, stalls and
 * endless bodies play no part there and are left to the sender.
 */
#include "http_message.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace kavri {

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 409:
        return "Conflict";
    case 413:
        return "Payload Too Large";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

} // namespace

std::optional<QString> HttpRequest::cookie(const QString &name) const
{
    // A missing header is empty and splits into one empty piece, which matches nothing.
    for (const QByteArray &pair : header("cookie").split(';')) {
        const QByteArray trimmed = pair.trimmed();
        const qsizetype equals = trimmed.indexOf('=');
        // The first match wins, and only the first "=" separates: for the name "a", "a=b=c" gives
        // "b=c". A piece that starts with "=" has no name and is skipped.
        if (equals > 0 && trimmed.left(equals) == name.toUtf8())
            return QString::fromUtf8(trimmed.mid(equals + 1));
    }
    return std::nullopt;
}

std::optional<QJsonObject> HttpRequest::jsonBody() const
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    // Text that does not parse gives a null document, which is no object either.
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

HttpResponse HttpResponse::json(const QJsonObject &body, int status)
{
    HttpResponse response;
    response.status = status;
    response.addHeader("Content-Type", "application/json; charset=utf-8");
    response.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    return response;
}

HttpResponse HttpResponse::error(int status, const QString &message)
{
    return json({{u"error"_s, message}}, status);
}

QByteArray HttpResponse::serialize() const
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    for (const auto &[name, value] : headers)
        out += name + ": " + value + "\r\n";
    out += "Connection: close\r\n";
    switch (framing) {
    case Framing::Length:
        return out + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    case Framing::Chunked:
        out += "Transfer-Encoding: chunked\r\n\r\n";
        // Small chunks, so that a reader sees the body split across several of them.
        for (qsizetype at = 0; at < body.size(); at += 4) {
            // A 10-byte body goes out as pieces of 4, 4 and 2 bytes.
            const QByteArray piece = body.mid(at, 4);
            out += QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
        }
        // The zero-size chunk ends the body; an empty body consists of it alone.
        return out + "0\r\n\r\n";
    case Framing::UntilClose:
        return out + "\r\n" + body;
    }
    return out;
}

} // namespace kavri
