#pragma once

#include <QElapsedTimer>

#include <algorithm>
#include <vector>

namespace kavri::bench {

inline double median(std::vector<double> times)
{
    const auto middle = times.begin() + std::ptrdiff_t(times.size() / 2);
    std::nth_element(times.begin(), middle, times.end());
    return *middle;
}

// Runs `work` `runs` times and returns the median time of one run in microseconds.
template<typename Work>
double medianMicroseconds(int runs, Work work)
{
    std::vector<double> times;
    times.reserve(std::size_t(runs));
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1000.0);
    }
    return median(std::move(times));
}

} // namespace kavri::bench
