// One telemetry line as the tunnel service prints it. A line must either be refused (not a JSON
// object, or a FormatError) or give a sample with a valid time and counters that are not negative.
#include "core/errors.h"
#include "fuzz_check.h"
#include "tunnel/traffic_sample.h"

#include <QJsonDocument>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray line(reinterpret_cast<const char *>(data), qsizetype(size));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return 0;
    try {
        const kavri::TrafficSample sample = kavri::TrafficSample::fromJson(document.object());
        kavri::fuzz::require(sample.timestamp.isValid() && sample.received >= 0 && sample.sent >= 0,
                             "telemetry_line_fuzz", "an accepted line gave an impossible sample");
    } catch (const kavri::FormatError &) {}
    return 0;
}
