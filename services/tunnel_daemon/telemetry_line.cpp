/*
 * Reduces the daemon's status answer to a fixed set of typed fields and writes such a reading as
 * one line of JSON.
 */
#include "telemetry_line.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace kavri::tunneld {

QJsonObject telemetryReading(const ControlAnswer &status)
{
    const QJsonDocument reading = QJsonDocument::fromJson(status.text.toUtf8());
    if (status.exitCode != 0 || !reading.isObject())
        return {{QStringLiteral("available"), false}, {QStringLiteral("connected"), false}};
    const QJsonObject object = reading.object();
    // A field that is missing or of another type becomes false, 0 or empty, so a reader always
    // finds the same fields and types here.
    return {
        {QStringLiteral("available"), true},
        {QStringLiteral("connected"), object.value(u"connected").toBool()},
        {QStringLiteral("id"), object.value(u"id").toString()},
        {QStringLiteral("received"), object.value(u"received").toInteger()},
        {QStringLiteral("sent"), object.value(u"sent").toInteger()},
        {QStringLiteral("addresses"), object.value(u"addresses").toArray()},
        {QStringLiteral("stoppedByUser"), object.value(u"stoppedByUser").toBool()},
    };
}

QByteArray telemetryLine(QJsonObject reading, qint64 nowMs)
{
    // Goes into this function's own copy, so the caller's reading stays without a time and can be
    // compared with a later one.
    reading.insert(QStringLiteral("timestamp"), nowMs);
    return QJsonDocument(reading).toJson(QJsonDocument::Compact) + '\n';
}

} // namespace kavri::tunneld
