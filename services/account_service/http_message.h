#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QUrlQuery>

#include <optional>

namespace kavri::service {

struct HttpRequest
{
    QString method;
    QString path;        // without the query
    QUrlQuery query;
    QMap<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray body;

    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
    // The value of one cookie of the Cookie header; none when it was not sent.
    std::optional<QString> cookie(const QString &name) const;
    // The body as a JSON object; none when it is empty or not an object.
    std::optional<QJsonObject> jsonBody() const;
};

struct HttpResponse
{
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // Send the head and only part of the body, then hang, as a service that stalls mid-answer.
    bool stallBody = false;
    // Wait this long before answering.
    int delayMs = 0;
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

} // namespace kavri::service
