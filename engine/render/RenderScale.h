#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// How finely the 3D view is drawn: a fraction of the screen's width and height (the
/// interface is always drawn at the screen's own resolution), or automatic, where the
/// renderer picks the fraction that holds the frame rate (RenderScaleController).
struct RenderScale {
    /// Smallest and largest fraction, and the step fractions move by.
    static constexpr float Min = 0.25f;
    static constexpr float Max = 1.0f;
    static constexpr float Step = 0.05f;

    /// True: chosen from the frame times; `fixed` is then ignored.
    bool automatic = false;
    /// The fraction when not automatic, Min to Max.
    float fixed = 1.0f;

    /// A fixed fraction, clamped to Min..Max.
    static RenderScale Fixed(float fraction);
    /// Chosen by the renderer.
    static RenderScale Automatic() { return RenderScale{true, 1.0f}; }

    /// Reads "auto" or a number from Min to Max ("0.75"); nullopt for anything else.
    static std::optional<RenderScale> Parse(std::string_view text);
    /// "auto" or the fraction ("0.75").
    std::string ToString() const;

    bool operator==(const RenderScale&) const = default;
};

/// Picks the automatic render scale from the time between frames, so that a frame fits
/// the budget (1/60 s unless told otherwise) with the least loss of detail.
///
/// It looks at the median of each window of Window frames, so one slow frame (a scene
/// load, a hitch) moves nothing. A late window lowers the scale at once, by as much as the
/// overrun says the pixels cost (the frame's cost is taken to shrink with the pixel count,
/// which overestimates the saving, so a second window may lower it again). A window clearly
/// under the budget raises it a step. Where frames are held to the budget (vsync, a
/// browser's frame callback, a paced loop: no frame of the window is much faster than the
/// budget) a frame never looks cheaper than the budget, so after holding a scale for a
/// while without a late window the controller tries one step up; when that step makes
/// frames late it goes back and waits twice as long before trying again. A window is late
/// when its median is over the budget (free-running frames) or over budget × HeldLate
/// (held frames, whose times jitter around the budget); after a step up, over budget ×
/// ProbeLate.
class RenderScaleController {
public:
    /// Frames in each window the decision is made on.
    static constexpr int Window = 15;
    /// Frame times above this are left out (a scene load, a stall, a paused window), seconds.
    static constexpr double IgnoreAboveSeconds = 0.25;
    /// A window of held frames is late when its median is above budget × HeldLate.
    static constexpr double HeldLate = 1.08;
    /// The window after a step up keeps it only with a median within budget × ProbeLate
    /// (the jitter of held frames is smaller; work that just misses is not).
    static constexpr double ProbeLate = 1.02;
    /// A window counts as held when its fastest frame takes at least budget × Held.
    static constexpr double Held = 0.9;
    /// A late window lowers the scale to aim at budget × Aim.
    static constexpr double Aim = 0.88;
    /// A window whose median is below budget × Early leaves room for a finer view.
    static constexpr double Early = 0.75;
    /// Seconds at a scale with no late window before the first step up is tried.
    static constexpr double FirstProbeSeconds = 3.0;
    /// Longest wait between tries, seconds.
    static constexpr double LongestProbeSeconds = 48.0;

    /// Starts at scale Max with a budget of `budgetSeconds` a frame.
    explicit RenderScaleController(double budgetSeconds = 1.0 / 60.0);

    /// Takes the time of one frame, seconds; true when Scale changed.
    bool AddFrame(double seconds);
    /// The fraction to draw at now (a multiple of RenderScale::Step, Min to Max).
    float Scale() const { return _scale; }
    /// The frame budget, seconds.
    double Budget() const { return _budget; }
    /// The median frame time of the last full window, seconds (0 before one).
    double LastMedian() const { return _lastMedian; }
    /// Starts over at scale Max (a new screen size, say).
    void Reset();

private:
    void SetScale(float scale);

    double _budget;
    float _scale = RenderScale::Max;
    std::array<double, Window> _samples{};
    int _count = 0;
    double _lastMedian = 0.0;
    double _steadySeconds = 0.0;  // time at this scale without a late window
    double _probeWait = FirstProbeSeconds;
    bool _probing = false;        // the scale was just raised by a try
    float _beforeProbe = RenderScale::Max;
};

}  // namespace engine
