#include "telemetry_line.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace kavri::tunneld {

QByteArray telemetryLine(const ControlAnswer &status, qint64 nowMs)
{
    QJsonObject line{{QStringLiteral("available"), false}, {QStringLiteral("connected"), false}};
    const QJsonDocument reading = QJsonDocument::fromJson(status.text.toUtf8());
    if (status.exitCode == 0 && reading.isObject()) {
        const QJsonObject object = reading.object();
        line = QJsonObject{
            {QStringLiteral("available"), true},
            {QStringLiteral("connected"), object.value(u"connected").toBool()},
            {QStringLiteral("id"), object.value(u"id").toString()},
            {QStringLiteral("received"), object.value(u"received").toInteger()},
            {QStringLiteral("sent"), object.value(u"sent").toInteger()},
            {QStringLiteral("addresses"), object.value(u"addresses").toArray()},
            {QStringLiteral("stoppedByUser"), object.value(u"stoppedByUser").toBool()},
        };
    }
    line.insert(QStringLiteral("timestamp"), nowMs);
    return QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
}

} // namespace kavri::tunneld
