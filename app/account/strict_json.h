#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace kavri {

// Decodes bytes that must be strict UTF-8 holding one JSON object. Malformed UTF-8 or JSON
// fails with a FormatError naming `source`; valid JSON that is not an object with a TypeError.
QJsonObject decodeJsonObject(const QByteArray &bytes, const QString &source);

// The text form of a JSON value, as an error message shows it: strings as they are, everything
// else as compact JSON.
QString jsonValueText(const QJsonValue &value);

} // namespace kavri
