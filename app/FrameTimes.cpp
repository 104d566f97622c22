/*
 * Works out the median of the recorded frame times on a copy, leaving the recorded order alone.
 */
#include "app/FrameTimes.h"

#include <algorithm>

namespace app {

double FrameTimes::MedianSeconds() const {
    if (_seconds.empty()) return 0.0;
    std::vector<double> sorted = _seconds;
    const std::size_t middle = sorted.size() / 2;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(middle), sorted.end());
    const double upper = sorted[middle];
    if (sorted.size() % 2 == 1) return upper;
    // nth_element leaves nothing larger before `middle`, so the greatest there is the lower middle
    // value.
    const double lower = *std::max_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(middle));
    return (lower + upper) / 2.0;
}

}  // namespace app
