/*
 * Formats the traffic tracker's rates and totals under two separate tests. Rates need telemetry
 * and a tunnel that is up; totals depend only on the latest sample being available and connected,
 * so one can show figures while the other shows a dash.
 */
#include "screens/usage/live_traffic_card.h"

#include "core/data_format.h"

namespace kavri {

using namespace Qt::StringLiterals;

LiveTrafficCard LiveTrafficCard::of(const VpnModelState &state)
{
    const TrafficTracker &traffic = state.traffic;
    // A rate from before the readings stopped or the tunnel went down is not current.
    const std::optional<TrafficRate> rate = state.telemetryAvailable && state.tunnelUp ? traffic.rate() : std::nullopt;
    const auto &latest = traffic.latest();
    const bool counting = latest && latest->available && latest->connected;

    LiveTrafficCard card;
    card.readingsUnavailable = !state.telemetryAvailable;
    card.download = speed(rate ? std::optional(rate->download) : std::nullopt);
    card.upload = speed(rate ? std::optional(rate->upload) : std::nullopt);
    // A line needs two points; with fewer, the chart's geometry comes out empty and the
    // placeholder is needed.
    card.showChart = traffic.history().size() > 1;
    card.chartPlaceholder = state.tunnelUp ? u"Waiting for traffic samples\u2026"_s : u"Connect to see live traffic"_s;
    card.downloaded = u"Downloaded  "_s + (counting ? bytes(double(latest->received)) : u"\u2014"_s);
    card.uploaded = u"Uploaded  "_s + (counting ? bytes(double(latest->sent)) : u"\u2014"_s);
    return card;
}

} // namespace kavri
