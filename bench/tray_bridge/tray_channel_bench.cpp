// The tray channel's two figures: encoding and decoding a typical "update" call, and one round
// trip through the messenger (call, handler, reply awaited). Prints the median of several runs.
#include "channel/message_codec.h"
#include "channel/messenger.h"
#include "channel/method_channel.h"
#include "channel/method_codec.h"
#include "tray_bridge/windows_tray.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace kavri;
using Seconds = std::chrono::duration<double>;

namespace {

// Two measurements share this count of timed batches and report the median batch. The codec one is
// a plain loop; the round trips run in a coroutine that main starts, drives with the event loop
// and reads from once that loop has ended. Its results travel through two vectors that main owns.
constexpr int runs = 11;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    // Needs at least one value. The 11 batches give index 5, the true middle.
    return values[values.size() / 2];
}

MethodCall typicalUpdate()
{
    const TrayNotice notice{QStringLiteral("VPN active"), QStringLiteral("Your Kavri VPN connection is verified."),
                            false};
    return {QStringLiteral("update"), trayUpdateArgument(TrayState::active, true, notice)};
}

void benchCodec()
{
    const MethodCall call = typicalUpdate();
    constexpr int perRun = 200'000;
    std::vector<double> rates;
    // Collects the decoded name lengths and is printed below, so the compiler cannot drop the
    // decoding as unused. Each "update" adds 6, which makes the printed remainder 0.
    qsizetype sink = 0;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < perRun; ++i) {
            const QByteArray bytes = encodeMethodCall(call);
            sink += decodeMethodCall(bytes).method.size();
        }
        // A rate, not a duration: 200,000 calls in 0.1 s are 2,000,000 per second, printed as 2.00
        // M.
        rates.push_back(perRun / Seconds(std::chrono::steady_clock::now() - start).count());
    }
    std::printf("update call encode + decode (%lld bytes): median %.2f M per second (%d runs of %d; %lld)\n",
                static_cast<long long>(encodeMethodCall(call).size()), median(rates) / 1e6, runs, perRun,
                static_cast<long long>(sink % 2));
}

QCoro::Task<> benchRoundTrips(std::vector<double> *byteMicros, std::vector<double> *callMicros)
{
    // The messenger and both channels live in the coroutine's frame, so they last across every
    // co_await below.
    Messenger messenger;
    const QString name = WindowsTray::channelName;
    MethodChannel host(messenger.host(), name);
    MethodChannel app(messenger.app(), name);
    host.setHandler([](const MethodCall &call) {
        return call.method == u"internet" ? MethodReply::success(true) : MethodReply::success();
    });
    // Echoes the message without touching the codec. The same encoded "internet" call is sent
    // here, so the gap between the two figures is what the method channels add.
    messenger.host().setHandler(QStringLiteral("bench/bytes"), [](QByteArray message) { return message; });

    constexpr int perRun = 20'000;
    const QByteArray message = encodeMethodCall({QStringLiteral("internet"), {}});
    for (int run = 0; run < runs; ++run) {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < perRun; ++i)
            co_await messenger.app().send(QStringLiteral("bench/bytes"), message);
        // Seconds for the batch become microseconds per trip: 0.1 s over 20,000 trips is 5 us.
        byteMicros->push_back(Seconds(std::chrono::steady_clock::now() - start).count() * 1e6 / perRun);

        start = std::chrono::steady_clock::now();
        for (int i = 0; i < perRun; ++i)
            co_await app.invoke(QStringLiteral("internet"));
        callMicros->push_back(Seconds(std::chrono::steady_clock::now() - start).count() * 1e6 / perRun);
    }
    // Ends main's exec() once both series are complete; otherwise main would not reach its prints.
    QCoreApplication::quit();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchCodec();

    std::vector<double> byteMicros;
    std::vector<double> callMicros;
    // A QCoro task starts at once and runs to its first suspension; exec() then drives the rest.
    // The vectors must outlive it, and are read only after exec() returns.
    benchRoundTrips(&byteMicros, &callMicros);
    QCoreApplication::exec();
    std::printf("messenger round trip, bytes: median %.2f us\n", median(byteMicros));
    std::printf("messenger round trip, \"internet\" call and reply decoded: median %.2f us\n", median(callMicros));
    return 0;
}
