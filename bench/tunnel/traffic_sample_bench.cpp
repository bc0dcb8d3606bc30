// One telemetry line decoded, turned into a sample and added to the tracker. Median of 201
// batches of 1000 lines, per line.
#include "median.h"
#include "tunnel/traffic_sample.h"

#include <QJsonDocument>

#include <cstdio>

// Times the way from a telemetry line to the tracker, first as a whole and then step by step, over
// the same 1000 prepared lines. Each timing covers a whole batch and is divided by the batch size
// for printing. One tracker serves both the whole path and the separate add timing, so its history
// carries over.
int main()
{
    constexpr int batch = 1000;
    kavri::TrafficTracker tracker;
    qint64 received = 0;
    qint64 timestamp = 1'780'000'000'000;
    std::vector<QByteArray> lines;
    for (int i = 0; i < batch; ++i) {
        // Totals and timestamps rise from line to line; the first line carries 120,000 received
        // and 30,000 sent.
        received += 120'000;
        timestamp += 1000;
        lines.push_back(
            R"({"available":true,"connected":true,"id":"6f1c2a9e-3b7d-4c61-9a55-0d2b8e4f7a13","received":)" +
            QByteArray::number(received) + R"(,"sent":)" + QByteArray::number(received / 4) + R"(,"timestamp":)" +
            QByteArray::number(timestamp) + R"(,"addresses":["127.77.0.2"],"stoppedByUser":false})");
    }
    const double perBatch = kavri::bench::medianMicroseconds(201, [&] {
        for (const QByteArray &line : lines)
            tracker.add(kavri::TrafficSample::fromJson(QJsonDocument::fromJson(line).object()));
    });
    std::printf("line -> fromJson -> TrafficTracker::add: %.3f us per line (target <= 5 us); history %zu\n",
                perBatch / batch, tracker.history().size());

    // Where the time goes.
    std::vector<QJsonObject> records;
    // The inputs of the later steps are prepared outside the timings, so each one below covers a
    // single step.
    for (const QByteArray &line : lines)
        records.push_back(QJsonDocument::fromJson(line).object());
    std::vector<kavri::TrafficSample> samples;
    for (const QJsonObject &record : records)
        samples.push_back(kavri::TrafficSample::fromJson(record));
    // Parsing only: the .object() call is in none of the three steps, so they need not add up to
    // the whole.
    const double decode = kavri::bench::medianMicroseconds(201, [&] {
        for (const QByteArray &line : lines)
            QJsonDocument::fromJson(line);
    });
    const double build = kavri::bench::medianMicroseconds(201, [&] {
        for (const QJsonObject &record : records)
            kavri::TrafficSample::fromJson(record);
    });
    const double add = kavri::bench::medianMicroseconds(201, [&] {
        for (const kavri::TrafficSample &sample : samples)
            tracker.add(sample);
    });
    std::printf("  of which: JSON decoding %.3f us, fromJson %.3f us, add %.3f us\n", decode / batch, build / batch,
                add / batch);
    return 0;
}
