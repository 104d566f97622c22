#pragma once

#include <cstddef>
#include <vector>

namespace app {

/// The main thread's frame times of a run, for the bot's summary: how long each pass of the
/// frame loop took (wall time, whatever it spent on), the median and the worst, and in which
/// level the worst fell, so any run shows its hitches.
class FrameTimes {
public:
    /// Room for this many frames is made up front (about five minutes at 60 frames a second),
    /// so recording a frame allocates nothing in a run of normal length.
    static constexpr std::size_t ReservedFrames = 1u << 15;

    FrameTimes() { _seconds.reserve(ReservedFrames); }

    /// Records one frame that took `seconds` of wall time while level `level` (1 is the first)
    /// was being played.
    void Add(double seconds, int level) {
        _seconds.push_back(seconds);
        if (_seconds.size() == 1 || seconds > _worst) {
            _worst = seconds;
            _worstLevel = level;
        }
    }
    /// Frames recorded.
    std::size_t Count() const { return _seconds.size(); }
    /// The median frame, seconds (the mean of the middle two for an even count; 0 without frames).
    double MedianSeconds() const;
    /// The longest frame, seconds (0 without frames).
    double WorstSeconds() const { return _worst; }
    /// The level (1 is the first) in which the longest frame fell (0 without frames).
    int WorstLevel() const { return _worstLevel; }

private:
    std::vector<double> _seconds;
    double _worst = 0.0;
    int _worstLevel = 0;
};

}  // namespace app
