#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QUrlQuery>

#include <optional>

namespace kavri {

struct HttpRequest
{
    QHostAddress peer; // who sent it, as IPv4 where it can be, else IPv6
    QString method;
    QString path; // without the query
    QUrlQuery query;
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;

    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
    // The value of one cookie of the Cookie header; none when it was not sent.
    std::optional<QString> cookie(const QString &name) const;
    // The body as a JSON object; none when it is empty or not an object.
    std::optional<QJsonObject> jsonBody() const;
};

struct HttpResponse
{
    // How the body's end is told: by Content-Length, by chunks, or by closing the connection.
    enum class Framing { Length, Chunked, UntilClose };

    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // Send the head and only part of the body, then hang, as a service that stalls mid-answer.
    bool stallBody = false;
    // Wait this long before answering.
    int delayMs = 0;
    Framing framing = Framing::Length;
    // Close the connection without answering, as a service that drops the request.
    bool drop = false;
    // Send the head and then body bytes without end, until the client goes.
    bool endlessBody = false;

    static HttpResponse json(const QJsonObject &body, int status = 200);
    static HttpResponse error(int status, const QString &message);
    void addHeader(const QByteArray &name, const QByteArray &value) { headers.append({name, value}); }
    // The whole message as it goes on the wire, closing the connection after it.
    QByteArray serialize() const;
};

} // namespace kavri
