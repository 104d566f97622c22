#pragma once

#include <array>
#include <cstddef>

namespace app {

/// The last frames' wall times split by phase, for the developer overlay's graph: the world's
/// step (input, physics, components, animation and the rest of World::Step but drawing),
/// drawing (the world's render step, the overlay included), and waiting (the rest of the
/// frame: pacing, the swap, a scene being prepared). Keeps a fixed ring of frames, so
/// recording allocates nothing.
class PhaseTimes {
public:
    /// Frames kept (four seconds at 60 a second).
    static constexpr std::size_t Capacity = 240;

    /// One frame's phases, seconds.
    struct Frame {
        double step = 0.0;     ///< the world's step without drawing
        double drawing = 0.0;  ///< the world's render step
        double waiting = 0.0;  ///< the rest of the frame
        double Total() const { return step + drawing + waiting; }
    };

    /// Records a frame (the oldest goes once Capacity are kept).
    void Add(const Frame& frame) {
        _frames[_next] = frame;
        _next = (_next + 1) % Capacity;
        if (_count < Capacity) ++_count;
    }
    /// Frames kept.
    std::size_t Count() const { return _count; }
    /// The `i`th frame kept, 0 the oldest.
    const Frame& At(std::size_t i) const { return _frames[(_next + Capacity - _count + i) % Capacity]; }
    /// The median of the kept frames' totals, seconds (0 without frames; the mean of the middle
    /// two for an even count).
    double MedianSeconds() const;
    /// The longest kept frame's total, seconds (0 without frames).
    double WorstSeconds() const;
    /// The median of one phase over the kept frames, seconds (`phase` 0 step, 1 drawing, 2 waiting).
    double MedianOf(int phase) const;

private:
    std::array<Frame, Capacity> _frames{};
    std::size_t _next = 0;
    std::size_t _count = 0;
};

}  // namespace app
