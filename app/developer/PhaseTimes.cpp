/*
 * Summarises the ring of kept frames as medians and a worst total. Both medians go through one
 * template, which is given a function that picks the seconds to rank.
 */
#include "app/developer/PhaseTimes.h"

#include <algorithm>

namespace app {

namespace {

template <class Value>
double Median(const PhaseTimes& times, Value value) {
    const std::size_t n = times.Count();
    if (n == 0) return 0.0;
    // Sorting a copy on the stack leaves the ring in its order and allocates nothing.
    std::array<double, PhaseTimes::Capacity> sorted{};
    for (std::size_t i = 0; i < n; ++i) sorted[i] = value(times.At(i));
    std::sort(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(n));
    // Totals of 4, 6, 10 and 20 ms give 8.
    return n % 2 == 1 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2.0;
}

}  // namespace

double PhaseTimes::MedianSeconds() const {
    return Median(*this, [](const Frame& f) { return f.Total(); });
}

double PhaseTimes::WorstSeconds() const {
    double worst = 0.0;
    for (std::size_t i = 0; i < _count; ++i) worst = std::max(worst, At(i).Total());
    return worst;
}

double PhaseTimes::MedianOf(int phase) const {
    return Median(*this, [phase](const Frame& f) { return phase == 0 ? f.step : phase == 1 ? f.drawing : f.waiting; });
}

}  // namespace app
